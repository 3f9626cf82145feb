// The parts of the first GameInput interface generation the module calls: the object that
// GameInputCreate (ordinal 1 of gameinput.dll) hands out, its readings, and the gamepad state
// they carry. Both interfaces are COM objects whose first eight bytes point at their method
// table; slots count from 0, the three IUnknown methods first.
#pragma once

#include "sys/abi.h"

namespace mirel::pad::game_input {

struct Guid {
    u32 data1;
    u16 data2;
    u16 data3;
    u8 data4[8];
};

// IGameInput: what QueryInterface is asked for, so that another generation is never called.
inline constexpr Guid interface_id = {
    0x11BE2A7E, 0x4254, 0x445A, {0x9C, 0x09, 0xFF, 0xC4, 0x0F, 0x00, 0x69, 0x18}};

inline constexpr u32 query_interface_slot = 0;
inline constexpr u32 release_slot = 2;
inline constexpr u32 current_reading_slot = 4; // on the object
inline constexpr u32 gamepad_state_slot = 22;  // on a reading

inline constexpr u32 kind_gamepad = 0x00040000;
inline constexpr u16 create_ordinal = 1;

using Create = i32(MIREL_MSABI*)(void** object);
using QueryInterface = i32(MIREL_MSABI*)(void* self, const Guid* id, void** object);
using Release = u32(MIREL_MSABI*)(void* self);
using CurrentReading = i32(MIREL_MSABI*)(void* self, u32 kind, void* device, void** reading);

// 28 bytes, 4-byte packed.
struct GamepadState {
    u32 buttons;
    float left_trigger; // 0 to 1
    float right_trigger;
    float left_x; // -1 to 1, up and right positive
    float left_y;
    float right_x;
    float right_y;
};
static_assert(sizeof(GamepadState) == 28);

using GamepadStateOf = bool(MIREL_MSABI*)(void* self, GamepadState* state);

// The state's button bits from bit 0 up (Menu, View, A, B, X, Y, the D-pad up, down, left,
// right, the shoulders, the sticks), as XInput masks.
inline constexpr u16 button_bits[] = {0x0010, 0x0020, 0x1000, 0x2000, 0x4000, 0x8000, 0x0001,
                                      0x0002, 0x0004, 0x0008, 0x0100, 0x0200, 0x0040, 0x0080};

} // namespace mirel::pad::game_input
