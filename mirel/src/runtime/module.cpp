#include "runtime/module.h"

#include "bus/calls.h"
#include "bus/values.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"
#include "runtime/startup.h"
#include "state/rt_state.h"
#include "sys/link.h"
#include "sys/utf8.h"
#include "win32/clock.h"

namespace mirel::module {
namespace {

constexpr u32 unload_retries = 250;
// How long unload waits, in 1 ms sleeps, for calls still inside the bus entry function.
constexpr u32 entry_leave_retries = 250;

// Counts a call as inside the entry function for its whole length.
class InsideCall {
  public:
    explicit InsideCall(std::atomic<u32>& count) : count_(count) {
        count_.fetch_add(1, std::memory_order_acq_rel);
    }
    ~InsideCall() { count_.fetch_sub(1, std::memory_order_acq_rel); }
    InsideCall(const InsideCall&) = delete;
    InsideCall& operator=(const InsideCall&) = delete;

  private:
    std::atomic<u32>& count_;
};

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
    if (state_ == State::Running && !withdraw_bus_entry()) {
        clear_flag();
        return stayed_busy;
    }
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

bool ModuleEntry::withdraw_bus_entry() {
    bus::Attachment& bus = rt_state().bus;
    u64 entry = bus.entry();
    if (!entry) return true;
    bus.set_entry(0);
    for (u32 retry = 0; calls_inside_.load(std::memory_order_acquire) != 0; ++retry) {
        if (retry == entry_leave_retries) {
            // Still called: this copy keeps running and stays callable.
            bus.set_entry(entry);
            return false;
        }
        link::sleep_ms(1);
    }
    return true;
}

i32 ModuleEntry::serve_call(u32 op, const char* name, u64 name_length, const u8* arguments,
                            u64 argument_length, u8* output, u64 capacity, u64* output_length) {
    InsideCall inside(calls_inside_);
    u64 ignored = 0;
    if (!output_length) output_length = &ignored;
    *output_length = 0;
    if (!output) capacity = 0;
    if (!name && name_length) return bus::status::no_such_name;
    Str text(name ? name : "", usize(name_length));
    if (op == bus::queue_action_op) {
        if (!utf8::valid(text)) return bus::status::no_such_name;
        // The queue's own lock only: this works while the mod is inside its frame.
        if (!module_state().queue.push(text)) return bus::status::busy;
        return bus::status::done;
    }
    if (!try_take_flag()) return bus::status::busy;
    i32 status = bus::status::not_running;
    if (state_ == State::Running) {
        if (!utf8::valid(text)) {
            status = bus::status::no_such_name;
        } else if (!arguments && argument_length) {
            status = bus::status::bad_arguments;
        } else {
            Result<Vec<bus::Value>> decoded = bus::decode(arguments, usize(argument_length));
            status = decoded ? runtime_->serve_command(text, decoded.value(), output, capacity,
                                                       output_length)
                             : bus::status::bad_arguments;
        }
    }
    clear_flag();
    return status;
}

void ModuleEntry::release_for_tests() {
    sys::destroy(runtime_);
    runtime_ = nullptr;
}

} // namespace mirel::module
