// Keyboard key names, hotkeys and binding lists.
#pragma once

#include "mirel/hotkey.h"
#include "sys/optional.h"
#include "sys/result.h"
#include "sys/string.h"

namespace mirel {

enum class BindingError : u8 { Empty = 0, UnknownKey = 1, NotOneKey = 2 };
Str binding_error_text(BindingError error);

namespace keys {

// The virtual keys through which a modifier is seen: its own and its left and right ones.
inline constexpr u8 shift_codes[3] = {0x10, 0xA0, 0xA1};
inline constexpr u8 ctrl_codes[3] = {0x11, 0xA2, 0xA3};
inline constexpr u8 alt_codes[3] = {0x12, 0xA4, 0xA5};

// The hotkey with its key's own flag set when the key is a modifier: "Ctrl" alone is held
// as ctrl + Ctrl however it was written, so that equal presses compare equal.
constexpr Hotkey with_own_modifier(Hotkey hotkey) {
    if (hotkey.key == key_ctrl) hotkey.ctrl = true;
    if (hotkey.key == key_shift) hotkey.shift = true;
    if (hotkey.key == key_alt) hotkey.alt = true;
    return hotkey;
}

// The key table's virtual keys in table order, and whether a code is one of them.
const u8* table_virtual_keys();
bool in_key_table(u8 vk);

Str key_name(KeyId key);
// The one further accepted name ("Return" for Enter), or empty.
Str key_alias(KeyId key);
u8 virtual_key(KeyId key);
// Canonical names and aliases, ASCII case ignored; empty when nothing matches.
[[nodiscard]] Optional<KeyId> find_key(Str name);

// Parses a binding list ("Ctrl+F5, F9"; "none" or "unbound" is the empty one). Combinations
// are read in order and the error is the first one met.
Result<Vec<Hotkey>, BindingError> parse_bindings(Str text);

void append_hotkey(String& out, const Hotkey& hotkey);
String display_hotkey(const Hotkey& hotkey);

// Matches against a 256-byte keyboard snapshot (top bit = down), modifiers exact.
bool hotkey_down(const Hotkey& hotkey, const u8 snapshot[256]);

} // namespace keys
} // namespace mirel
