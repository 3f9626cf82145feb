#include "runtime/module.h"

#include "runtime/module_state.h"
#include "runtime/runtime.h"
#include "runtime/startup.h"
#include "sys/link.h"
#include "sys/utf8.h"
#include "win32/clock.h"

namespace mirel::module {
namespace {

constexpr u32 unload_retries = 250;

void check_game_table() {
    link::check_game_table(__atomic_load_n(&MIREL_GAME_TABLE, __ATOMIC_ACQUIRE));
}

} // namespace

bool ModuleEntry::try_take_flag() {
    return busy_.exchange(1, std::memory_order_seq_cst) == 0;
}

void ModuleEntry::clear_flag() {
    busy_.store(0, std::memory_order_release);
}

void ModuleEntry::start(StartMode mode, u32 thread_id) {
    runtime_ = start_runtime(*mod_, mode, thread_id, link::ok() ? clock::now_ms() : 0);
    state_ = runtime_ ? State::Running : State::Stopped;
}

void ModuleEntry::early_init(u64, u64) {
    check_game_table();
    if (!try_take_flag()) return;
    if (state_ == State::NotStarted) {
        link::record(&MIREL_LINK);
        // The home thread is learned from the first input call.
        start(StartMode::Early, 0);
    }
    clear_flag();
}

void ModuleEntry::input_hook_body() {
    check_game_table();
    if (unloads_waiting_.load(std::memory_order_acquire) || !try_take_flag()) return;
    switch (state_) {
    case State::NotStarted:
        link::record(&MIREL_LINK);
        // Without a ready link the thread-id slot may be empty; start-up stops anyway.
        start(StartMode::FirstInputCall, link::ok() ? link::current_thread_id() : 0);
        break;
    case State::Running:
        runtime_->run_tick(clock::now_ms());
        break;
    case State::Stopped:
        break;
    }
    clear_flag();
}

i32 ModuleEntry::queue_action(const char* name, u64 length) {
    if (!name && length) return not_utf8;
    Str text(name ? name : "", usize(length));
    if (!utf8::valid(text)) return not_utf8;
    if (!link::ok()) return not_available;
    if (try_take_flag()) {
        State state = state_;
        bool known = state == State::Running && runtime_->find_action(text).has_value();
        clear_flag();
        if (state == State::NotStarted) return not_available;
        if (state == State::Stopped) return runtime_stopped;
        if (!known) return no_such_action;
    }
    // Busy: a tick, start-up or unload is in progress, perhaps on this very thread. The
    // name is checked when the next tick drains the queue.
    if (!module_state().queue.push(text)) return queue_full;
    return queued;
}

i32 ModuleEntry::unload() {
    // Unloading may be the first entry: then it stops a copy that never started.
    link::record(&MIREL_LINK);
    if (!link::ok()) return nothing_running;
    bool taken = try_take_flag();
    if (!taken) {
        unloads_waiting_.fetch_add(1, std::memory_order_acq_rel);
        for (u32 retry = 0; !taken && retry < unload_retries; ++retry) {
            link::sleep_ms(1);
            taken = try_take_flag();
        }
        unloads_waiting_.fetch_sub(1, std::memory_order_acq_rel);
    }
    if (!taken) return stayed_busy;
    State old = state_;
    state_ = State::Stopped;
    if (old != State::Running) {
        clear_flag();
        return nothing_running;
    }
    runtime_->tear_down(clock::now_ms());
    clear_flag();
    return unloaded;
}

void ModuleEntry::release_for_tests() {
    sys::destroy(runtime_);
    runtime_ = nullptr;
}

} // namespace mirel::module
