// The `expect menu` checks against what the menu movie shows.
#pragma once

#include "scenario/menu_view.h"
#include "scenario/script.h"
#include "scenario/session.h"

namespace sim::scenario {

Problem check_menu(const MenuOnScreen& screen, const ExpectMenu& e);

} // namespace sim::scenario
