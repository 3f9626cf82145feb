// kernel32 and user32 of a fake process, enough for the module's window and keyboard group:
// a keyboard the test presses keys on, a foreground window that is the game's or another
// program's, and a count of the keyboard questions asked.
#pragma once

#include "fake_process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {

class FakeWindows {
  public:
    FakeWindows(); // the only one at a time; keys up, the game's window in front
    ~FakeWindows();
    FakeWindows(const FakeWindows&) = delete;
    FakeWindows& operator=(const FakeWindows&) = delete;

    void set_key(std::uint8_t vk, bool down);
    void release_all_keys();
    // Whether the foreground window belongs to this process.
    void set_game_in_front(bool in_front);
    // GetAsyncKeyState calls since the last reset.
    std::uint64_t key_state_calls() const;
    void reset_counts();

    // The process's module list, for tests that add modules of their own.
    FakeProcess& process() { return *process_; }
    // What kernel32's LoadLibraryW loads: `base` for `name` (compared exactly); any other
    // name fails. Each call is recorded.
    void offer_library(const std::u16string& name, const void* base);
    const std::vector<std::u16string>& libraries_asked() const;
    // Each LoadLibraryW takes this long, so that callers meant to wait for it really do.
    void set_library_load_ms(int ms);

  private:
    std::unique_ptr<FakeImage> kernel32_;
    std::unique_ptr<FakeImage> user32_;
    std::unique_ptr<FakeProcess> process_;
};

} // namespace mirel::testing
