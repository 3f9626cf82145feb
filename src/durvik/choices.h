// The player's choices in the mod's store: read once, before anything can change them, and
// written after every change.
#pragma once

#include "durvik/state.h"
#include "mirel/mod.h"

namespace durvik {

// Absent or unreadable keys keep the start values; Body: Muscle then follows Strength.
void load_choices(ModState& state, mirel::ModContext& ctx);
// The load, the first time only. Every handler calls it first: the menu and the actions work
// before the first player, when the start hook has not run yet.
void read_choices_once(ModState& state, mirel::ModContext& ctx);
// The weight's key is removed while the game decides the weight.
void save_choices(const ModState& state, mirel::ModContext& ctx);

inline constexpr mirel::Str infinite_focus_key = "durvik.infinite_focus";
inline constexpr mirel::Str infinite_stamina_key = "durvik.infinite_stamina";
inline constexpr mirel::Str lock_key = "durvik.lock_stats";
inline constexpr mirel::Str chosen_key = "durvik.chosen";

} // namespace durvik
