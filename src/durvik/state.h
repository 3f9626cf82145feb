// durvik's one mod state: the player's choices, the put-back in progress, the switches and
// what the game was found to have. The runtime owns it; the hooks, the actions, the timer and
// the menu reach it through their context, and the runtime never runs two of them at once.
#pragma once

#include "durvik/fitness_stats.h"

namespace durvik {

struct ModState {
    Optional<ScriptHandle> last_player; // a different handle means a load or a respawn
    StatProbe probe;
    AttributeMask chosen = 0;  // the player picked these; put back after every load
    AttributeMask pending = 0; // still being put back
    u16 tries = 0;             // put-back passes since the last start
    bool weight_set = false;   // false: the game decides the weight
    bool infinite_focus = false;
    bool infinite_stamina = false;
    bool lock = false;
    u8 picker_attribute = 0;
    u8 sliders[attribute_count] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 50};
    u8 lock_ticks = 0;
    u8 retry_ticks = 0;
    // The stored choices are in the fields above. Every save writes all keys, so nothing may
    // save before this is set.
    bool choices_read = false;

    u8 slider(Attribute a) const { return sliders[u8(a)]; }
    // The weight is the game's own unless the player chose one.
    AttributeMask weight_adjusted(AttributeMask mask) const {
        return weight_set ? mask : AttributeMask(mask & ~bit(Attribute::weight));
    }
};

} // namespace durvik
