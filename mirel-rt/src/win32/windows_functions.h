// The Windows functions the module finds at run time in the loaded kernelbase, kernel32 and
// user32 modules: memory, process, window and keyboard functions, found together.
#pragma once

#include "sys/abi.h"

#include <atomic>

namespace mirel::win32 {

using WindowHandle = void*;

// All thirteen are required to count as found, also those no one calls yet.
struct WindowsFunctions {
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

// Resolves the functions once per copy of the module; any thread may ask, and callers that
// come while another resolves wait for its answer.
class WindowsFunctionLookup {
  public:
    const WindowsFunctions* get();

  private:
    enum class State : u8 { Untried, Resolving, Ready, Unavailable };
    std::atomic<State> state_{State::Untried};
    WindowsFunctions functions_ = {};
};

// The functions, or null when one is missing (user32 is never loaded for them).
const WindowsFunctions* windows_functions();

// The foreground window belongs to this process. False without the functions.
bool game_window_is_foreground();

} // namespace mirel::win32
