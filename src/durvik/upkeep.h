// Infinite focus and infinite stamina: the upkeep that runs every mod tick while they are on,
// and what gives the game its own stamina back when they go off or the mod unloads.
#pragma once

#include "durvik/fitness_stats.h"

namespace durvik {

// Keeps both special-ability meters full.
void focus_upkeep(ModContext& ctx, ScriptHandle entity);
// No drain, ten times the recharge, and never less than a full stamina.
void stamina_upkeep(ModContext& ctx, const PlayerEntity& player);
// The game's own drain and recharge, and the ped flag off.
void stamina_restore(ModContext& ctx, const PlayerEntity& player);
// At unload: the stamina restore and the game's usual time under water, for whatever player
// there is now.
void restore_at_unload(ModContext& ctx);

} // namespace durvik
