#include "windows_in_front.h"

#include "e2e_fixture.h"

namespace e2e {
namespace {

// Wine hands focus changes to the X server and back; they settle well within this.
constexpr DWORD settle_ms = 5000;
constexpr DWORD other_program_ready_ms = 20000;

// The game's window, made for one scope: destroying it is quick, where hiding a shown window
// makes Wine wait two seconds for a window manager that the virtual display does not run.
HWND create_game_window() {
    static const wchar_t* type_name = [] {
        WNDCLASSW type = {};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"stand-in game";
        RegisterClassW(&type);
        return type.lpszClassName;
    }();
    return CreateWindowExW(0, type_name, L"stand-in game", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// This thread owns the game's window: its messages (focus changes, the keys sent to it) are
// taken here, so that nothing waits on a queue no one reads.
void pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

DWORD foreground_process() {
    HWND window = GetForegroundWindow();
    if (!window) return 0;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

template <typename Settled>
bool wait_until(Settled settled) {
    ULONGLONG until = GetTickCount64() + settle_ms;
    for (;;) {
        pump_messages();
        if (settled()) return true;
        if (GetTickCount64() >= until) return false;
        Sleep(5);
    }
}

std::wstring event_name(const wchar_t* what) {
    static int launches = 0;
    return std::wstring(L"mirel-e2e-") + what + L"-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(++launches);
}

} // namespace

std::string in_front_name(InFront which) {
    switch (which) {
    case InFront::Game:
        return "GameWindow";
    case InFront::NoGameWindow:
        return "NoGameWindow";
    case InFront::OtherProgram:
        return "OtherProgram";
    }
    return "?";
}

WindowInFront::WindowInFront(InFront which) {
    if (which == InFront::Game) {
        window_ = create_game_window();
        if (!window_) {
            failure_ = "no window could be created: is there a display (xvfb-run)?";
            return;
        }
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        if (!wait_until([&] { return GetForegroundWindow() == window_; }))
            failure_ = "the game's window did not come to the front";
        return;
    }
    if (!wait_until([] { return foreground_process() != GetCurrentProcessId(); })) {
        failure_ = "a window of this process stayed in front";
        return;
    }
    if (which == InFront::OtherProgram) show_other_program();
}

void WindowInFront::show_other_program() {
    std::wstring ready_name = event_name(L"ready"), close_name = event_name(L"close");
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ready_name.c_str());
    close_ = CreateEventW(nullptr, TRUE, FALSE, close_name.c_str());
    std::string exe = test_program_dir() + "stand-in-other-program.exe";
    std::wstring command =
        L"\"" + std::wstring(exe.begin(), exe.end()) + L"\" " + ready_name + L" " + close_name;
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    PROCESS_INFORMATION started = {};
    if (!ready || !close_ ||
        !CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &started)) {
        failure_ = "the stand-in other program did not start";
        if (ready) CloseHandle(ready);
        return;
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    HANDLE waits[] = {ready, process_};
    DWORD woke = WaitForMultipleObjects(2, waits, FALSE, other_program_ready_ms);
    CloseHandle(ready);
    if (woke != WAIT_OBJECT_0) {
        failure_ = "the stand-in other program showed no window";
        return;
    }
    DWORD other = started.dwProcessId;
    if (!wait_until([&] { return foreground_process() == other; }))
        failure_ = "the stand-in other program's window did not come to the front";
}

WindowInFront::~WindowInFront() {
    if (close_) SetEvent(close_);
    if (process_) {
        WaitForSingleObject(process_, other_program_ready_ms);
        CloseHandle(process_);
    }
    if (close_) CloseHandle(close_);
    if (window_) DestroyWindow(window_);
    pump_messages();
}

namespace {

void send_key(std::uint8_t vk, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
    // Wine passes the key through the X server: on a loaded machine the asynchronous state
    // can lag the call, and a frame run before it settles would not see the key.
    wait_until([&] { return (GetAsyncKeyState(vk) < 0) == down; });
}

} // namespace

WindowsKeyDown::WindowsKeyDown(std::uint8_t vk) : vk_(vk) {
    send_key(vk_, true);
}

WindowsKeyDown::~WindowsKeyDown() {
    send_key(vk_, false);
}

} // namespace e2e
