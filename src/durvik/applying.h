// Turning the sliders into game values and keeping them there: applying, the test whether the
// game holds a value, the put-back after a load, the lock, Max All and the mod's 200 ms tick.
#pragma once

#include "durvik/state.h"

namespace durvik {

// Verbose (the player asked for it) forces every write and logs each one; quiet (the
// background) writes only what differs.
void apply(ModState& state, ModContext& ctx, Attribute a, bool verbose);
// Every attribute in the fixed order; the weight only while the player chose one.
void apply_all(ModState& state, ModContext& ctx, bool verbose);
// Whether the game holds the attribute's slider value now.
bool holds(ModState& state, ModContext& ctx, Attribute a);
// Puts every chosen value back, one pass every 3 s from the next tick on.
void start_put_back(ModState& state, Str reason);
// Sets every slider but the weight to 100 and applies them all. The caller stores the choices.
void max_all(ModState& state, ModContext& ctx);

// The mod's tick, every 200 ms: load detection, a put-back pass when due, the focus and
// stamina upkeep and the lock. Does nothing while there is no player.
void mod_tick(ModState& state, ModContext& ctx);

// Ticks between put-back passes and between lock re-applies: 3 s of 200 ms ticks.
inline constexpr u8 ticks_per_pass = 15;
// Put-back passes before the mod stops trying until the next load or pick.
inline constexpr u16 put_back_tries = 200;

} // namespace durvik
