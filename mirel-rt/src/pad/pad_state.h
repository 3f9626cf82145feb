// One controller source's state as the menus and mods see it, in XInput's terms.
#pragma once

#include "sys/abi.h"

namespace mirel::pad {

struct PadState {
    u16 buttons = 0; // XInput button bits
    std::int16_t thumb_x = 0;
    std::int16_t thumb_y = 0;
    u8 left_trigger = 0;
    u8 right_trigger = 0;
    bool present = false; // the source delivered a reading this tick
};

enum class GameInputStatus : u8 { Untried, NoCreate, CreateFailed, NoReading, Reading };

// -1 to 1 onto the signed 16-bit range; NaN and infinities give 0 (the record is mid-write
// or garbage, and a stuck full deflection would be worse than none).
inline std::int16_t stick_axis(float value) {
    if (!__builtin_isfinite(value)) return 0;
    if (value < -1.0f) value = -1.0f;
    if (value > 1.0f) value = 1.0f;
    float scaled = value * 32767.0f;
    if (scaled < -32768.0f) scaled = -32768.0f;
    if (scaled > 32767.0f) scaled = 32767.0f;
    return std::int16_t(scaled);
}

// 0 to 1 onto 0 to 255, the same way.
inline u8 trigger_level(float value) {
    if (!__builtin_isfinite(value) || value <= 0.0f) return 0;
    if (value >= 1.0f) return 255;
    return u8(value * 255.0f);
}

} // namespace mirel::pad
