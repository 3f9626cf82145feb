// Running a mod's one-shot hooks: start hooks (first tick with a player) and unload hooks.
#pragma once

#include "runtime/runtime.h"

namespace mirel {

// Takes every hook out of `hooks` and runs each once, in registration order; a failure is
// logged as "{kind} hook failed: {error}" and the rest still run. Each hook is destroyed
// right after its call.
void run_hooks_once(Vec<Hook>& hooks, Runtime& rt, u64 now, Str kind);

} // namespace mirel
