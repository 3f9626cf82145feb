// One-line messages for the player, shown by the game's own notification display.
#pragma once

#include "sys/str.h"

namespace mirel::game {

// The game copies at most this many bytes of a notification.
inline constexpr usize notification_limit = 250;

// Shows `text` as a game notification, without its zero bytes and cut to the last whole
// UTF-8 character within `notification_limit` bytes. False when the game has no UI to show
// it on (a loading screen, early start, another game build); nothing is retried.
bool notify(Str text);

// The bytes handed to the game for `text`, NUL-terminated in `out`; returns their count.
usize notification_copy(Str text, char (&out)[notification_limit + 1]);

} // namespace mirel::game
