// What the player's choices in the menu do: Max All, the three switches and the picks, each
// stored and shown at once on the page they were made on.
#pragma once

#include "durvik/state.h"
#include "mirel/menu.h"
#include "mirel/mod.h"

namespace durvik {

// Events of other pages and kinds are ignored; nothing here fails.
void handle_menu_event(ModState& state, mirel::ModContext& ctx, mirel::PageStack& pages,
                       const mirel::MenuEvent& event);

} // namespace durvik
