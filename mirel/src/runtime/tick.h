// One frame of the runtime: the input phase on every calling thread, then the work phase.
#pragma once

#include "runtime/runtime.h"

namespace mirel {

void run_tick(Runtime& rt, u64 now);

} // namespace mirel
