// XInput's XInputGetState, found once per copy of the module: in a controller module the game
// has loaded already, or else in one loaded for it.
#pragma once

#include "sys/abi.h"

#include <atomic>

namespace mirel::win32 {

struct XInputGamepad {
    u16 buttons;
    u8 left_trigger;
    u8 right_trigger;
    std::int16_t thumb_lx;
    std::int16_t thumb_ly;
    std::int16_t thumb_rx;
    std::int16_t thumb_ry;
};

struct XInputState {
    u32 packet_number;
    XInputGamepad gamepad;
};

// 0 when the pad answered; anything else leaves `state` unread.
using XInputGetState = u32(MIREL_MSABI*)(u32 user_index, XInputState* state);

inline constexpr u32 xinput_pads = 4;
inline constexpr u32 xinput_not_connected = 1167; // ERROR_DEVICE_NOT_CONNECTED

// The same resolution guard as the window group: one thread resolves, the others wait.
class XInputLookup {
  public:
    XInputGetState get();

  private:
    enum class State : u8 { Untried, Resolving, Ready, Unavailable };
    std::atomic<State> state_{State::Untried};
    XInputGetState function_ = nullptr;
};

// XInputGetState, or null when no controller module has it; a miss is final for this copy.
XInputGetState xinput_get_state();

} // namespace mirel::win32
