/*
 * Runs the one extra effect that an attribute's catalogue row names, through script and game calls
 * on the player's ped. Stamina, lung and shooting follow the slider along its range, while
 * run_special_effect refills stamina, health and meters only at 100 or more. The results of the
 * setting calls are dropped, so one that fails does not stop the calls after it.
 */
#include "durvik/effects.h"

#include "durvik/script_functions.h"

namespace durvik {
namespace {

using mirel::NativeArgs;

constexpr i32 meter_count = 2;

void fill_meter(ModContext& ctx, ScriptHandle entity, i32 meter) {
    (void)ctx.script().call(script::ability_fill, NativeArgs(entity, meter, 100.0f, 1, 1));
}

// Tops the stamina up to at least the game's full amount, keeping more when it has more.
void refill_stamina(ModContext& ctx, ScriptHandle entity) {
    // A reading of 130 is written back as 130; a reading of 80, or a failed one, leads to 100.
    Optional<float> now = answer(ctx.script().call_float(script::stamina_get, NativeArgs(entity)));
    float amount = now && now.value() > 100.0f ? now.value() : 100.0f;
    (void)ctx.script().call(script::stamina_set, NativeArgs(entity, amount));
}

} // namespace

void meter_set_up(ModContext& ctx, ScriptHandle entity) {
    for (i32 meter = 0; meter < meter_count; ++meter) {
        (void)ctx.script().call(script::ability_unlock, NativeArgs(entity, meter, 0));
        // The levels climb so that 2 is the last one asked for, and the fill comes after the
        // unlock and the levels.
        for (i32 level = 0; level <= 2; ++level)
            (void)ctx.script().call(script::ability_level, NativeArgs(entity, meter, level));
        fill_meter(ctx, entity, meter);
    }
}

void run_special_effect(ModContext& ctx, const PlayerEntity& player, Attribute a, u32 slider,
                        EffectOptions options) {
    const ScriptHandle entity = player.handle;
    const bool full = slider >= 100;
    switch (info(a).effect) {
    case Effect::none:
        return;
    case Effect::stamina_multipliers:
        // At slider 50 the drain is 1.5 - 0.625 = 0.875 and the recharge 0.75 + 1.625 = 2.375.
        // With infinite stamina on, both are left alone, but the refill below still runs at 100.
        if (!options.infinite_stamina) {
            StaminaMultipliers multipliers = stamina_multipliers(slider);
            (void)ctx.script().call(script::stamina_drain_set,
                                    NativeArgs(entity, multipliers.drain));
            (void)ctx.script().call(script::stamina_recharge_set,
                                    NativeArgs(entity, multipliers.recharge));
        }
        if (full) refill_stamina(ctx, entity);
        return;
    case Effect::health_refill: {
        if (!full) return;
        mirel::Result<Optional<u32>> max = ctx.game().max_health(player.ref);
        // Two tests, as the call may fail or may succeed without a maximum; either way the health
        // is not written.
        if (!max || !max.value()) return;
        // A ped that went away since the handle was taken simply keeps its health.
        (void)ctx.game().set_health(player.ref, i32(max.value().value()));
        return;
    }
    case Effect::meters:
        if (!full) return;
        if (options.verbose) {
            meter_set_up(ctx, entity);
        } else {
            // A background apply only tops the meters up; the unlock and the level steps are left
            // to a verbose one.
            for (i32 meter = 0; meter < meter_count; ++meter) fill_meter(ctx, entity, meter);
        }
        return;
    case Effect::lung_capacity:
        (void)ctx.script().call(script::lung_capacity_set,
                                NativeArgs(entity, lung_capacity_seconds(slider)));
        return;
    case Effect::shooting_ability:
        ctx.game().set_shooting_ability(entity, i32(capped(slider)));
        return;
    }
}

} // namespace durvik
