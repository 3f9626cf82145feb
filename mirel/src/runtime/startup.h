// Turns a freshly loaded module into a running runtime object, once per loaded copy.
#pragma once

#include "runtime/runtime.h"

namespace mirel {

// Null means `stopped`: the link check failed or the configuration disabled the runtime.
// `now`: the clock in milliseconds at the call that starts it.
Runtime* start_runtime(const ModEntry& mod, StartMode mode, u32 thread_id, u64 now);

} // namespace mirel
