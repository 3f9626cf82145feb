// The runtime's side of the mod's button prompts: the two steps of the tick that have work
// only for a mod that declared prompts.
#include "runtime/runtime.h"

namespace mirel {

bool Runtime::controls_held(u64 now) const {
    return now < controls_held_until_ || now < bus_.controls_held_until();
}

// Input phase: a menu or text prompt of this mod takes the buttons too, even before it holds
// the game's controls.
void Runtime::fire_prompts(u64 now) {
    bool held_back = controls_held(now) || menus_.any_open() || menus_.has_queued_prompts();
    prompts_.read_input(now, pads_.newly_pressed(), held_back, fired_);
}

void Runtime::show_prompts(u64 now) {
    prompts_.show_line(now, controls_held(now), !pads_.last_device_is_pad());
}

} // namespace mirel
