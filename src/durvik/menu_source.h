// durvik's one menu as the runtime sees it: the root page on opening, the mod's reaction to
// every event, and nothing to do while open or on closing.
#pragma once

#include "durvik/state.h"
#include "mirel/box.h"
#include "mirel/menu.h"

namespace durvik {

// Reaches the mod's `ModState` through the context.
mirel::Box<mirel::MenuSource> make_fitness_menu();

} // namespace durvik
