// Which window is in front, made real for the end-to-end tests: the game's window (one of this
// process), no window of this process, or another program's window. Needs a display (the Wine
// tests run under a virtual X server); without one these fail rather than skip.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace e2e {

enum class InFront { Game, NoGameWindow, OtherProgram };
std::string in_front_name(InFront which);

// Holds `which` in front for the scope: for Game a window of this process that lives as long,
// for OtherProgram the stand-in other program, which closes when the scope ends. `ok()` false
// with `failure()` saying why.
class WindowInFront {
  public:
    explicit WindowInFront(InFront which);
    ~WindowInFront();
    WindowInFront(const WindowInFront&) = delete;
    WindowInFront& operator=(const WindowInFront&) = delete;

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

  private:
    void show_other_program();

    std::string failure_;
    HWND window_ = nullptr;
    HANDLE close_ = nullptr;
    HANDLE process_ = nullptr;
};

// A key held down as the keyboard reports it to Windows (its asynchronous state), not to the
// game's table; let go when the scope ends.
class WindowsKeyDown {
  public:
    explicit WindowsKeyDown(std::uint8_t vk);
    ~WindowsKeyDown();
    WindowsKeyDown(const WindowsKeyDown&) = delete;
    WindowsKeyDown& operator=(const WindowsKeyDown&) = delete;

  private:
    std::uint8_t vk_;
};

} // namespace e2e
