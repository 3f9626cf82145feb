// Player notifications that both the actions and the menu show.
#pragma once

#include "mirel/str.h"

namespace durvik {

inline constexpr mirel::Str max_all_done = "All Fitness Stats & Focus maxed to 100%!";

inline constexpr mirel::Str focus_switched(bool on) {
    return on ? mirel::Str("Infinite Focus / Special Ability: ON")
              : mirel::Str("Infinite Focus / Special Ability: OFF");
}

} // namespace durvik
