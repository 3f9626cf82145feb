// The stand-in game's world functions, which its image exports as "mirel_world_<entry>".
#pragma once

#include <string>
#include <vector>

namespace sim::game {

struct WorldExport {
    const char* name;
    void* target;
};

// Every world function the stand-in offers, by export name.
const std::vector<WorldExport>& world_exports();

} // namespace sim::game
