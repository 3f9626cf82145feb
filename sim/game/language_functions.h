// The stand-in game's language table and settings, which its image exports as
// "mirel_language_<entry>".
#pragma once

#include "game/world_functions.h"

#include <vector>

namespace sim::game {

const std::vector<WorldExport>& language_exports();

} // namespace sim::game
