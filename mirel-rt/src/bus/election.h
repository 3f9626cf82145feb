// Which mod provides a shared service for all: decided from a listing of the exports, the
// same way in every framework mod so that they agree without talking.
#pragma once

#include "bus/listing.h"
#include "sys/optional.h"

namespace mirel::bus {

inline constexpr Str speech_host_export = "speech_host";
inline constexpr Str pad_host_export = "pad_host";
inline constexpr Str pad_chord_export = "pad_chord";
// Each mod's first menu's hotkeys, so that a hotkey several mods share opens one picker.
inline constexpr u8 menu_keys_kind = 6;
inline constexpr Str menu_keys_export = "menu_keys";

// An unsigned decimal number with an optional leading '+'; anything else, or an overflow, 0.
u64 host_rank(Str value);

// The live owner of the first `speech_host` entry with the highest rank (a later entry wins
// only when strictly higher); empty when no live mod offers it.
Optional<u32> speech_host_slot(const Listing& listing);

// The position in `listing.exports()` of the menu export whose owner hosts the controller
// menu: the first live menu export whose owner's highest live `pad_host` rank is the highest.
Optional<usize> pad_host_menu(const Listing& listing);

} // namespace mirel::bus
