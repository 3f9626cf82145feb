// An XInput module for a fake process: four pads the test sets, and a count of the
// XInputGetState calls made.
#pragma once

#include "fake_process.h"

#include <cstdint>
#include <memory>

namespace mirel::testing {

struct FakePad {
    std::uint16_t buttons = 0;
    std::uint8_t left_trigger = 0;
    std::uint8_t right_trigger = 0;
    std::int16_t thumb_x = 0;
    std::int16_t thumb_y = 0;
};

class FakeXInput {
  public:
    FakeXInput(); // the only one at a time; no pad connected
    ~FakeXInput();
    FakeXInput(const FakeXInput&) = delete;
    FakeXInput& operator=(const FakeXInput&) = delete;

    const void* base() const { return image_->base(); }
    void connect(std::uint32_t user, const FakePad& pad);
    void disconnect(std::uint32_t user);
    // The slot answers `error` (neither success nor "not connected") until connected again.
    void fail(std::uint32_t user, std::uint32_t error);
    // XInputGetState calls since the last reset: all of them, or those for one slot.
    std::uint64_t calls() const;
    std::uint64_t calls(std::uint32_t user) const;
    void reset_counts();

  private:
    std::unique_ptr<FakeImage> image_;
};

} // namespace mirel::testing
