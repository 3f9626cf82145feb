// Keys and hotkeys as a mod names them: `keys::F7`, `keys::ctrl(keys::M)`.
#pragma once

#include "mirel/abi.h"

namespace mirel {

using KeyId = u8; // 0 to 85, an index into the key table
inline constexpr usize key_count = 86;

struct Hotkey {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    KeyId key = 0;
    bool operator==(const Hotkey&) const = default;
};

namespace keys {

// The modifier keys' ids; as a hotkey's key each also stands for its own modifier.
inline constexpr KeyId key_shift = 3;
inline constexpr KeyId key_ctrl = 4;
inline constexpr KeyId key_alt = 5;
// An id outside the key table: what asking for a key the table does not have gives, so that
// registering it is a warning instead of another key.
inline constexpr KeyId no_key = 0xFF;
// F1 to F12; no_key for any other number.
constexpr KeyId function_key(u32 n) {
    return n >= 1 && n <= 12 ? KeyId(70 + n) : no_key;
}
// The same key alone, without modifiers.
constexpr Hotkey plain(KeyId key) {
    return Hotkey{false, false, false, key};
}
// The hotkey with a modifier added: `keys::ctrl(keys::shift(keys::S))` is Ctrl+Shift+S.
constexpr Hotkey ctrl(Hotkey hotkey) {
    hotkey.ctrl = true;
    return hotkey;
}
constexpr Hotkey shift(Hotkey hotkey) {
    hotkey.shift = true;
    return hotkey;
}
constexpr Hotkey alt(Hotkey hotkey) {
    hotkey.alt = true;
    return hotkey;
}

// Each key of the key table alone, by the name the `[keys]` section gives it.
inline constexpr Hotkey Backspace = plain(0);
inline constexpr Hotkey Tab = plain(1);
inline constexpr Hotkey Enter = plain(2);
inline constexpr Hotkey Shift = plain(3);
inline constexpr Hotkey Ctrl = plain(4);
inline constexpr Hotkey Alt = plain(5);
inline constexpr Hotkey Pause = plain(6);
inline constexpr Hotkey CapsLock = plain(7);
inline constexpr Hotkey Escape = plain(8);
inline constexpr Hotkey Space = plain(9);
inline constexpr Hotkey PageUp = plain(10);
inline constexpr Hotkey PageDown = plain(11);
inline constexpr Hotkey End = plain(12);
inline constexpr Hotkey Home = plain(13);
inline constexpr Hotkey Left = plain(14);
inline constexpr Hotkey Up = plain(15);
inline constexpr Hotkey Right = plain(16);
inline constexpr Hotkey Down = plain(17);
inline constexpr Hotkey Insert = plain(18);
inline constexpr Hotkey Delete = plain(19);
inline constexpr Hotkey Digit0 = plain(20);
inline constexpr Hotkey Digit1 = plain(21);
inline constexpr Hotkey Digit2 = plain(22);
inline constexpr Hotkey Digit3 = plain(23);
inline constexpr Hotkey Digit4 = plain(24);
inline constexpr Hotkey Digit5 = plain(25);
inline constexpr Hotkey Digit6 = plain(26);
inline constexpr Hotkey Digit7 = plain(27);
inline constexpr Hotkey Digit8 = plain(28);
inline constexpr Hotkey Digit9 = plain(29);
inline constexpr Hotkey A = plain(30);
inline constexpr Hotkey B = plain(31);
inline constexpr Hotkey C = plain(32);
inline constexpr Hotkey D = plain(33);
inline constexpr Hotkey E = plain(34);
inline constexpr Hotkey F = plain(35);
inline constexpr Hotkey G = plain(36);
inline constexpr Hotkey H = plain(37);
inline constexpr Hotkey I = plain(38);
inline constexpr Hotkey J = plain(39);
inline constexpr Hotkey K = plain(40);
inline constexpr Hotkey L = plain(41);
inline constexpr Hotkey M = plain(42);
inline constexpr Hotkey N = plain(43);
inline constexpr Hotkey O = plain(44);
inline constexpr Hotkey P = plain(45);
inline constexpr Hotkey Q = plain(46);
inline constexpr Hotkey R = plain(47);
inline constexpr Hotkey S = plain(48);
inline constexpr Hotkey T = plain(49);
inline constexpr Hotkey U = plain(50);
inline constexpr Hotkey V = plain(51);
inline constexpr Hotkey W = plain(52);
inline constexpr Hotkey X = plain(53);
inline constexpr Hotkey Y = plain(54);
inline constexpr Hotkey Z = plain(55);
inline constexpr Hotkey Numpad0 = plain(56);
inline constexpr Hotkey Numpad1 = plain(57);
inline constexpr Hotkey Numpad2 = plain(58);
inline constexpr Hotkey Numpad3 = plain(59);
inline constexpr Hotkey Numpad4 = plain(60);
inline constexpr Hotkey Numpad5 = plain(61);
inline constexpr Hotkey Numpad6 = plain(62);
inline constexpr Hotkey Numpad7 = plain(63);
inline constexpr Hotkey Numpad8 = plain(64);
inline constexpr Hotkey Numpad9 = plain(65);
inline constexpr Hotkey NumpadMultiply = plain(66);
inline constexpr Hotkey NumpadAdd = plain(67);
inline constexpr Hotkey NumpadSubtract = plain(68);
inline constexpr Hotkey NumpadDecimal = plain(69);
inline constexpr Hotkey NumpadDivide = plain(70);
inline constexpr Hotkey F1 = plain(function_key(1));
inline constexpr Hotkey F2 = plain(function_key(2));
inline constexpr Hotkey F3 = plain(function_key(3));
inline constexpr Hotkey F4 = plain(function_key(4));
inline constexpr Hotkey F5 = plain(function_key(5));
inline constexpr Hotkey F6 = plain(function_key(6));
inline constexpr Hotkey F7 = plain(function_key(7));
inline constexpr Hotkey F8 = plain(function_key(8));
inline constexpr Hotkey F9 = plain(function_key(9));
inline constexpr Hotkey F10 = plain(function_key(10));
inline constexpr Hotkey F11 = plain(function_key(11));
inline constexpr Hotkey F12 = plain(function_key(12));
inline constexpr Hotkey Comma = plain(83);
inline constexpr Hotkey Minus = plain(84);
inline constexpr Hotkey Period = plain(85);

} // namespace keys
} // namespace mirel
