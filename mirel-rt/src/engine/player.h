// The local player's ped, read from the game's player global.
#pragma once

#include "engine/entity.h"
#include "sys/abi.h"
#include "sys/optional.h"

namespace mirel::engine {

// Address of the player's ped, or 0 while there is none. Also 0 on a game build whose
// fixed addresses are not known.
u64 player_ped();

// The player's ped as an entity reference, when there is a player and its ped pool entry
// is valid.
Optional<EntityRef> player_ref();

} // namespace mirel::engine
