// What XInputGetState fills in, as Windows lays it out: the stand-ins of XInput (the DLL the
// end-to-end tests load and the native tests' fake) answer with it.
#pragma once

#include <cstdint>

namespace sim::xinput {

inline constexpr std::uint32_t not_connected = 1167; // ERROR_DEVICE_NOT_CONNECTED

struct Gamepad {
    std::uint16_t buttons;
    std::uint8_t left_trigger;
    std::uint8_t right_trigger;
    std::int16_t thumb_lx, thumb_ly, thumb_rx, thumb_ry;
};
struct State {
    std::uint32_t packet;
    Gamepad gamepad;
};
static_assert(sizeof(State) == 16);

} // namespace sim::xinput
