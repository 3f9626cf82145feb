// Another program with a window in front, for the end-to-end tests of reading the keyboard and
// the controllers while the game is in the background. Usage:
//   stand-in-other-program.exe <ready event> <close event>
// It shows its window, brings it to the front, sets the ready event and runs until the close
// event is set (or a minute has gone, so that a crashed test leaves nothing behind).
#include <windows.h>

namespace {

constexpr DWORD longest_run_ms = 60000;

HANDLE open_event(const wchar_t* name) {
    return OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name);
}

} // namespace

int main() {
    int count = 0;
    wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!args || count != 3) return 2;
    HANDLE ready = open_event(args[1]);
    HANDLE close = open_event(args[2]);
    if (!ready || !close) return 3;

    WNDCLASSW type = {};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"another program";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(0, L"another program", L"another program", WS_OVERLAPPEDWINDOW,
                                  40, 40, 320, 200, nullptr, nullptr, type.hInstance, nullptr);
    if (!window) return 4;
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetEvent(ready);

    // Messages pumped, so that the window takes the keys sent while it is in front.
    ULONGLONG until = GetTickCount64() + longest_run_ms;
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= until) break;
        DWORD woke = MsgWaitForMultipleObjects(1, &close, FALSE, DWORD(until - now), QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + 1) break;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DestroyWindow(window);
    return 0;
}
