// The window and keyboard functions, found together in the loaded kernelbase, kernel32 and
// user32 modules.
#pragma once

#include "sys/abi.h"

namespace mirel::win32 {

using WindowHandle = void*;

// All thirteen are required for the group to count as found, also those no one calls yet.
struct WindowGroup {
    void* virtual_alloc;
    void* virtual_free;
    void* virtual_protect;
    void* flush_instruction_cache;
    void* get_current_process;
    u32(MIREL_MSABI* get_current_process_id)();
    void* get_environment_variable_w;
    std::int16_t(MIREL_MSABI* get_async_key_state)(i32 key);
    WindowHandle(MIREL_MSABI* get_foreground_window)();
    u32(MIREL_MSABI* get_window_thread_process_id)(WindowHandle window, u32* process_id);
    void* get_window_long_ptr_w;
    void* set_window_long_ptr_w;
    void* call_window_proc_w;
};

// The group, or null when a function is missing (user32 is never loaded for it). Resolved
// once per copy of the module; any thread may ask.
const WindowGroup* window_group();

// The foreground window belongs to this process. False without the group.
bool game_window_is_foreground();

// Forgets the resolved group (a fresh copy of the module, for tests).
void reset_window_group_for_tests();

} // namespace mirel::win32
