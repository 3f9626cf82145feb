// A stand-in gameinput.dll for the end-to-end tests: GameInputCreate at ordinal 1, as the
// stand-in game imports it, and the calls through which a test sets the gamepad, makes the
// create function fail or hand out another generation's object, and reads the counts.
#include "windows/game_input_pads.h"

namespace gi = sim::game_input;

extern "C" {

std::int32_t GameInputCreate(void** object) {
    return gi::sim_game_input_create(object);
}

void stand_in_set_creating(std::uint32_t how) {
    gi::set_creating(gi::Creating(how));
}

// Null: no gamepad connected.
void stand_in_set_gamepad(const gi::Gamepad* pad) {
    if (pad)
        gi::connect(*pad);
    else
        gi::disconnect();
}

void stand_in_counts(gi::Counts* out) {
    if (out) *out = gi::counts();
}

void stand_in_reset() {
    gi::reset();
}

} // extern "C"
