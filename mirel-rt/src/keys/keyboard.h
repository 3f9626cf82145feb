// The keyboard as one snapshot per tick: 256 bytes by virtual-key code, top bit set = down.
// From Windows while the game's window has the focus, from the game's own key table otherwise.
#pragma once

#include "sys/vec.h"

namespace mirel::keys {

inline constexpr usize snapshot_size = 256;

// Fills `snapshot` with every key: with the game's window in front Windows is asked for each
// key from 8 to 254; in the background the game's table is copied and Windows asked nothing.
void read_whole_keyboard(u8 snapshot[snapshot_size]);

// Fills `snapshot` for a tick on which only hotkeys and the device used last look at it: with
// the game's window in front Windows is asked for the key table's keys and the `bound` codes,
// and for the modifiers' left and right codes once a bound key is down (before that no hotkey
// can match). Every other code reads as up. In the background as the whole read.
void read_keyboard_keys(u8 snapshot[snapshot_size], const Vec<u8>& bound);

// The game's current key table; all keys up on another build or without a game image.
void read_game_key_table(u8 snapshot[snapshot_size]);

} // namespace mirel::keys
