// The kinds of menu rows a mod builds its pages from.
#pragma once

#include "mirel/abi.h"

namespace mirel {

// The byte values are part of what the menu movie is told; keep them.
enum class RowKind : u8 {
    SwitchOff = 0,
    SwitchOn = 1,
    Button = 2,
    // A button that by convention opens a further page; only drawn differently.
    Submenu = 3,
};

} // namespace mirel
