// The kinds of menu rows a mod builds its pages from.
#pragma once

#include "mirel/abi.h"

namespace mirel {

// The byte values are part of what the menu movie is told; keep them.
enum class RowKind : u8 {
    switch_off = 0,
    switch_on = 1,
    button = 2,
    // A button that by convention opens a further page; only drawn differently.
    submenu = 3,
};

} // namespace mirel
