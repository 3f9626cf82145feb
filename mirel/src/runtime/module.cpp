#include "runtime/module.h"

#include "engine/fixed_build.h"
#include "i18n/languages.h"
#include "log/log.h"
#include "runtime/action_queue.h"
#include "runtime/startup.h"
#include "runtime/teardown.h"
#include "runtime/tick.h"
#include "sys/link.h"
#include "sys/utf8.h"
#include "win32/clock.h"
#include "win32/game_imports.h"
#include "win32/window_group.h"

#include <atomic>

namespace mirel::module {
namespace {

enum class State : u8 { NotStarted, Running, Stopped };

// One instance per loaded copy. Whoever holds the flag may read or change the state and
// the runtime object; nobody else touches either.
struct ModuleState {
    std::atomic<u8> busy{0};
    State state = State::NotStarted;
    Runtime* runtime = nullptr;
    const ModEntry* mod = &linked_mod;
};
constinit ModuleState g_module;

constexpr u32 unload_retries = 250;

bool try_take_flag() {
    return g_module.busy.exchange(1, std::memory_order_seq_cst) == 0;
}
void clear_flag() {
    g_module.busy.store(0, std::memory_order_release);
}

void start(StartMode mode, u32 thread_id) {
    g_module.runtime = start_runtime(*g_module.mod, mode, thread_id);
    g_module.state = g_module.runtime ? State::Running : State::Stopped;
}

} // namespace

void early_init(u64, u64) {
    link::check_game_table(__atomic_load_n(&MIREL_GAME_TABLE, __ATOMIC_ACQUIRE));
    if (!try_take_flag()) return;
    if (g_module.state == State::NotStarted) {
        link::record(&MIREL_LINK);
        // The home thread is learned from the first input call.
        start(StartMode::Early, 0);
    }
    clear_flag();
}

void input_hook_body() {
    link::check_game_table(__atomic_load_n(&MIREL_GAME_TABLE, __ATOMIC_ACQUIRE));
    if (!try_take_flag()) return;
    switch (g_module.state) {
    case State::NotStarted:
        link::record(&MIREL_LINK);
        // Without a ready link the thread-id slot may be empty; start-up stops anyway.
        start(StartMode::FirstInputCall, link::ok() ? link::current_thread_id() : 0);
        break;
    case State::Running:
        run_tick(*g_module.runtime, clock::now_ms());
        break;
    case State::Stopped:
        break;
    }
    clear_flag();
}

i32 queue_action(const char* name, u64 length) {
    if (!name && length) return not_utf8;
    Str text(name ? name : "", usize(length));
    if (!utf8::valid(text)) return not_utf8;
    if (!link::ok()) return not_available;
    if (try_take_flag()) {
        State state = g_module.state;
        bool known = state == State::Running && g_module.runtime->mod.find_action(text) >= 0;
        clear_flag();
        if (state == State::NotStarted) return not_available;
        if (state == State::Stopped) return runtime_stopped;
        if (!known) return no_such_action;
    }
    // Busy: a tick, start-up or unload is in progress, perhaps on this very thread. The
    // name is checked when the next tick drains the queue.
    action_queue::push(text);
    return queued;
}

i32 unload() {
    // Unloading may be the first entry: then it stops a copy that never started.
    link::record(&MIREL_LINK);
    if (!link::ok()) return nothing_running;
    bool taken = try_take_flag();
    for (u32 retry = 0; !taken && retry < unload_retries; ++retry) {
        link::sleep_ms(1);
        taken = try_take_flag();
    }
    if (!taken) return stayed_busy;
    State old = g_module.state;
    g_module.state = State::Stopped;
    if (old != State::Running) {
        clear_flag();
        return nothing_running;
    }
    tear_down(*g_module.runtime, clock::now_ms());
    clear_flag();
    return unloaded;
}

void reset_for_tests(const ModEntry* mod) {
    g_module.busy.store(0);
    g_module.state = State::NotStarted;
    // A real copy never frees its runtime (the host drops the whole image); a test reusing
    // the process does.
    sys::destroy(g_module.runtime);
    g_module.runtime = nullptr;
    g_module.mod = mod ? mod : &linked_mod;
    action_queue::reset_for_tests();
    i18n::set_current_language(i18n::english);
    engine::reset_for_tests();
    win32::reset_game_imports_for_tests();
    win32::reset_window_group_for_tests();
    log::reset_for_tests();
    link::reset_for_tests();
}

} // namespace mirel::module
