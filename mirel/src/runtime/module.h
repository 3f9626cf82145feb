// The entry points' contracts: the re-entrancy flag, the three states, start, tick, unload.
#pragma once

#include "mirel/mod.h"

#include <atomic>

namespace mirel {

class Runtime;
enum class StartMode : u8;

namespace module {

// Queue statuses.
inline constexpr i32 queued = 0;           // runs on the next tick
inline constexpr i32 no_such_action = -1;  // checked only while the runtime was free
inline constexpr i32 runtime_stopped = -2; // unloaded, disabled or failed to start
inline constexpr i32 not_available = -3;   // the link check failed, or not started yet
inline constexpr i32 not_utf8 = -4;
inline constexpr i32 queue_full = -5; // `ActionQueue::capacity` names wait already

// Unload statuses.
inline constexpr i32 unloaded = 0;
inline constexpr i32 nothing_running = 1;
inline constexpr i32 stayed_busy = -1;

// The state the entry points share. Whoever holds the flag may read or change the run state
// and the runtime object; nobody else touches either.
class ModuleEntry {
  public:
    void early_init(u64 a, u64 b);
    void input_hook_body();
    i32 queue_action(const char* name, u64 length);
    i32 unload();
    // Another mod's call through the bus: op 3 queues an action without the flag, any other op
    // runs a command of the mod under it. The statuses are the bus's.
    i32 serve_call(u32 op, const char* name, u64 name_length, const u8* arguments,
                   u64 argument_length, u8* output, u64 capacity, u64* output_length);

    // Which mod the next start-up sets up (tests load mods of their own).
    void run_mod(const ModEntry* mod) { mod_ = mod; }
    // A real copy never frees its runtime (the host drops the whole image); a test that
    // reuses the process does.
    void release_for_tests();
    // A call held inside the bus entry function (or let out again), for tests of unloading.
    void hold_call_inside_for_tests(bool inside) {
        if (inside)
            calls_inside_.fetch_add(1);
        else
            calls_inside_.fetch_sub(1);
    }
    // The running runtime, for tests that play a part the runtime's own steps would.
    Runtime* runtime_for_tests() const { return runtime_; }

  private:
    enum class State : u8 { NotStarted, Running, Stopped };

    bool try_take_flag();
    // Unload's first step on the bus: no new caller finds the entry, and none is still inside.
    bool withdraw_bus_entry();
    void clear_flag();
    void start(StartMode mode, u32 thread_id);

    std::atomic<u8> busy_{0};
    // Unloads waiting for the flag. Input calls step aside meanwhile: calls that follow one
    // another on several threads would otherwise hold it through every retry.
    std::atomic<u32> unloads_waiting_{0};
    // Calls inside the bus entry function: unload waits for them to leave before the library
    // may go.
    std::atomic<u32> calls_inside_{0};
    State state_ = State::NotStarted;
    Runtime* runtime_ = nullptr;
    const ModEntry* mod_ = &linked_mod;
};

} // namespace module
} // namespace mirel
