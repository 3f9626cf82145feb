/*
 * Finds a fixed set of Windows functions in modules that are already loaded and hands them out as
 * one all-or-nothing table. The first caller of `WindowsFunctionLookup::get` moves the state from
 * Untried to Resolving and fills the table, while others spin until it stores Ready or
 * Unavailable; `get` leaves neither of these again. The foreground check goes through the same
 * lookup, held in the runtime state.
 */
#include "win32/windows_functions.h"

#include "state/rt_state.h"
#include "sys/link.h"
#include "win32/loaded_modules.h"

namespace mirel::win32 {
namespace {

// `Fn` is deduced from the field, so each address is cast to that field's own signature. A miss
// stores null and answers false.
template <typename Fn>
bool found(Fn& field, void* address) {
    field = reinterpret_cast<Fn>(address);
    return address != nullptr;
}

bool resolve(WindowsFunctions& group) {
    const void* kernelbase = find_loaded_module("kernelbase.dll");
    const void* kernel32 = find_loaded_module("kernel32.dll");
    const void* user32 = find_loaded_module("user32.dll");
    // Without user32 the table can't be complete; a missing kernelbase or kernel32 is tolerated
    // here, since the other may supply the function.
    if (!user32) return false;
    // Kernel functions live in kernelbase on current systems; kernel32 covers older ones.
    auto kernel = [&](Str name) -> void* {
        void* address = kernelbase ? find_export(kernelbase, name) : nullptr;
        if (!address && kernel32) address = find_export(kernel32, name);
        return address;
    };
    auto user = [&](Str name) { return find_export(user32, name); };
    bool all = true;
    // `&=` does not short-circuit: the lookups after a miss still run, and a single null makes the
    // result false.
    all &= found(group.virtual_alloc, kernel("VirtualAlloc"));
    all &= found(group.virtual_free, kernel("VirtualFree"));
    all &= found(group.virtual_protect, kernel("VirtualProtect"));
    all &= found(group.flush_instruction_cache, kernel("FlushInstructionCache"));
    all &= found(group.get_current_process, kernel("GetCurrentProcess"));
    all &= found(group.get_current_process_id, kernel("GetCurrentProcessId"));
    all &= found(group.get_environment_variable_w, kernel("GetEnvironmentVariableW"));
    all &= found(group.get_async_key_state, user("GetAsyncKeyState"));
    all &= found(group.get_foreground_window, user("GetForegroundWindow"));
    all &= found(group.get_window_thread_process_id, user("GetWindowThreadProcessId"));
    all &= found(group.get_window_long_ptr_w, user("GetWindowLongPtrW"));
    all &= found(group.set_window_long_ptr_w, user("SetWindowLongPtrW"));
    all &= found(group.call_window_proc_w, user("CallWindowProcW"));
    return all;
}

} // namespace

const WindowsFunctions* WindowsFunctionLookup::get() {
    // Tested before the state is touched, so a call refused here leaves Untried in place and a
    // later one can still resolve.
    if (!link::ok()) return nullptr;
    State state = state_.load(std::memory_order_acquire);
    if (state == State::Untried) {
        State expected = State::Untried;
        if (state_.compare_exchange_strong(expected, State::Resolving, std::memory_order_acq_rel)) {
            bool ok = resolve(functions_);
            // The release store comes after the table is filled, so a thread that loads Ready with
            // acquire also sees the pointers.
            state_.store(ok ? State::Ready : State::Unavailable, std::memory_order_release);
        }
    }
    while ((state = state_.load(std::memory_order_acquire)) == State::Resolving)
        __builtin_ia32_pause();
    return state == State::Ready ? &functions_ : nullptr;
}

const WindowsFunctions* windows_functions() {
    return rt_state().windows.get();
}

bool game_window_is_foreground() {
    const WindowsFunctions* group = windows_functions();
    if (!group) return false;
    WindowHandle window = group->get_foreground_window();
    if (!window) return false;
    // If the window is destroyed before the next call, this stays 0, which matches no ordinary
    // process id, and the answer is false.
    u32 process = 0;
    group->get_window_thread_process_id(window, &process);
    return process == group->get_current_process_id();
}

} // namespace mirel::win32
