// The keyboard as one snapshot per tick: 256 bytes by virtual-key code, top bit set = down.
// From Windows while the game's window has the focus, from the game's own key table otherwise.
#pragma once

#include "sys/vec.h"

namespace mirel::keys {

inline constexpr usize snapshot_size = 256;

// Fills `snapshot`. With the game's window in front it asks Windows for every key from 8 to
// 254 when `watched` is null; otherwise only for the keys in `watched`, and for the modifiers
// once one of those is down (before that no hotkey can match, so nobody could tell the
// difference). In the background it copies the game's table and asks Windows nothing more.
void read_keyboard(u8 snapshot[snapshot_size], const Vec<u8>* watched);

// The game's current key table; all keys up on another build or without a game image.
void read_game_key_table(u8 snapshot[snapshot_size]);

} // namespace mirel::keys
