// What an attribute does to the player beyond its stats: stamina multipliers, health and
// meter refills, time under water, shooting. Run right after the attribute's character
// attributes are written.
#pragma once

#include "durvik/fitness_stats.h"

namespace durvik {

struct EffectOptions {
    // A verbose apply (the player asked for it) sets the meters up in full.
    bool verbose = false;
    // Infinite stamina owns the stamina multipliers while it is on.
    bool infinite_stamina = false;
};

void run_special_effect(ModContext& ctx, const PlayerEntity& player, Attribute a, u32 slider,
                        EffectOptions options);

// Unlocks both special-ability meters, steps them through every level and fills them.
void meter_set_up(ModContext& ctx, ScriptHandle entity);

} // namespace durvik
