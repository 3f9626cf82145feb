// The stand-in game's functions behind the game events, which its image exports as
// "mirel_events_<entry>".
#pragma once

#include "game/world_functions.h"

#include <vector>

namespace sim::game {

// Every game-event function the stand-in offers, by export name.
const std::vector<WorldExport>& event_exports();

} // namespace sim::game
