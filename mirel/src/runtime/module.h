// The entry points' contracts: the re-entrancy flag, the three states, start, tick, unload.
#pragma once

#include "runtime/mod_definition.h"

namespace mirel::module {

void early_init(u64 a, u64 b);
void input_hook_body();
i32 queue_action(const char* name, u64 length);
i32 unload();

// Queue statuses.
inline constexpr i32 queued = 0;
inline constexpr i32 no_such_action = -1;
inline constexpr i32 runtime_stopped = -2;
inline constexpr i32 not_available = -3;
inline constexpr i32 not_utf8 = -4;

// Unload statuses.
inline constexpr i32 unloaded = 0;
inline constexpr i32 nothing_running = 1;
inline constexpr i32 stayed_busy = -1;

// A fresh copy of the module, for tests in one process: forgets the state, the link, the
// queue and the log, and runs `mod` at the next start.
void reset_for_tests(const ModEntry* mod);

} // namespace mirel::module
