// The keys this mod's fired hotkeys hold, published in its record of the bus's held-keys
// area, so that another mod's menu does not take them for fresh presses.
#pragma once

#include "bus/layout.h"
#include "keys/names.h"

namespace mirel::bus {

// Sets the hotkey's virtual keys (its key, and each modifier widened to its left and right
// codes) with an atomic OR, and notes the time.
void hold_hotkey_keys(HeldKeys& record, const Hotkey& hotkey, u64 now);

// Clears, with an atomic AND-NOT, every held key that is up in the snapshot; a modifier code
// stays while any code of its group is down.
void release_keys_up(HeldKeys& record, const u8 snapshot[256]);

} // namespace mirel::bus
