// The stand-in game's functions behind the speech host's reads, which its image exports as
// "mirel_speech_<entry>", and the per-frame movement of peds.
#pragma once

#include "game/world_functions.h"

#include <cstdint>
#include <vector>

namespace sim::game {

class GameModel;

// Every speech function the stand-in offers, by export name.
const std::vector<WorldExport>& speech_exports();

// One frame of `ms` milliseconds for the peds that walk: each moves its position and its
// head by its velocity.
void move_peds(GameModel& model, std::uint64_t ms);

} // namespace sim::game
