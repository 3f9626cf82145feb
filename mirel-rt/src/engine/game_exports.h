// Game functions and data whose place in the measured build is not known to us. A game build
// may offer them by name in its image's export directory (the stand-in game does); the
// game-internal tables look such rows up here and treat a miss as "not on this build".
#pragma once

#include "sys/str.h"

namespace mirel::engine {

// The address the game image exports under `name`, or 0 when the game has no image base, its
// headers are not a 64-bit image, or it exports no such name. Nothing is called.
u64 game_export(Str name);

} // namespace mirel::engine
