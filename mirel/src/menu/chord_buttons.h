// The buttons of the controller menu chord in force, one mask for this whole copy of the
// module: every menu counts them as already held when it opens, so that the chord that opened
// it does not also steer it, and they keep the game's controls held after a close while down.
#pragma once

#include "mirel/abi.h"

namespace mirel::menu {

u16 chord_buttons();
void set_chord_buttons(u16 buttons);

} // namespace mirel::menu
