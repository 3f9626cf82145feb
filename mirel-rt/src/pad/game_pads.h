// Where the measured game build keeps its controller records. Used only through
// `engine::fixed_address`, so another build never has these read.
#pragma once

#include "sys/abi.h"

namespace mirel::pad::game {

// Relative to the game's image base.
inline constexpr u32 records = 0x09AB1CE0;      // four records back to back
inline constexpr u32 record_class = 0x065F1CC0; // a live record's first 8 bytes hold base + this
inline constexpr u32 record_count = 4;
inline constexpr u32 record_size = 0x4B0;
// Offsets inside one record.
inline constexpr u32 connected_at = 0x28; // byte: 1 while the controller is in use
inline constexpr u32 stick_x_at = 0x498;  // float, -1 to 1
inline constexpr u32 stick_y_at = 0x49C;  // float, -1 to 1, up negative
inline constexpr u32 buttons_at = 0x4A8;  // 32-bit word, bits as in `button_bits`

// The record's button bits, from bit 2 up, as XInput masks.
inline constexpr u32 first_button_bit = 2;
inline constexpr u16 button_bits[] = {
    0x0100, // 2 LB
    0x0200, // 3 RB
    0x8000, // 4 Y
    0x2000, // 5 B
    0x1000, // 6 A
    0x4000, // 7 X
    0x0020, // 8 View
    0x0040, // 9 L3
    0x0080, // 10 R3
    0x0010, // 11 Menu
    0x0001, // 12 DPadUp
    0x0008, // 13 DPadRight
    0x0002, // 14 DPadDown
    0x0004, // 15 DPadLeft
};

} // namespace mirel::pad::game
