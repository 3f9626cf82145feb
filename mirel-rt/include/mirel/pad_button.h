// The controller's buttons as a mod names them, in the fixed order menus and prompts use.
#pragma once

#include "mirel/abi.h"

namespace mirel {

enum class PadButton : u8 {
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    A,
    B,
    X,
    Y,
    LB,
    RB,
    Menu,
    View,
    L3,
    R3,
};
inline constexpr usize pad_button_count = 14;

} // namespace mirel
