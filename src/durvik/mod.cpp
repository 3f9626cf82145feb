// durvik: the fitness stats mod, as the runtime sees it.
#include "mirel/mod.h"

namespace durvik {
namespace {

// FIXME: the stat catalogue, its actions, start and unload hooks and the menu arrive with the
// fitness mod's features.
void set_up(mirel::ModDefinition&) {}

} // namespace
} // namespace durvik

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-durvik", "0.2.11", &durvik::set_up};
