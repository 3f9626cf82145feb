#include "durvik/effects.h"

#include "engine/game_functions.h"

namespace durvik {
namespace {

using mirel::Native;
using mirel::NativeArgs;
namespace command = mirel::command;
namespace engine = mirel::engine;

constexpr i32 meter_count = 2;

void fill_meter(const NativeTable& natives, ScriptHandle entity, i32 meter) {
    command::call_setter(natives[Native::ability_fill], NativeArgs(entity, meter, 100.0f, 1, 1));
}

// Tops the stamina up to at least the game's full amount, keeping more when it has more.
void refill_stamina(const NativeTable& natives, ScriptHandle entity) {
    Optional<float> now = command::get_float(natives[Native::stamina_get], NativeArgs(entity));
    float amount = now && now.value() > 100.0f ? now.value() : 100.0f;
    command::call_setter(natives[Native::stamina_set], NativeArgs(entity, amount));
}

} // namespace

void meter_set_up(const NativeTable& natives, ScriptHandle entity) {
    for (i32 meter = 0; meter < meter_count; ++meter) {
        command::call_setter(natives[Native::ability_unlock], NativeArgs(entity, meter, 0));
        for (i32 level = 0; level <= 2; ++level)
            command::call_setter(natives[Native::ability_level], NativeArgs(entity, meter, level));
        fill_meter(natives, entity, meter);
    }
}

void run_special_effect(const NativeTable& natives, const PlayerEntity& player, Attribute a,
                        u32 slider, EffectOptions options) {
    const ScriptHandle entity = player.handle;
    const bool full = slider >= 100;
    switch (info(a).effect) {
    case Effect::none:
        return;
    case Effect::stamina_multipliers:
        if (!options.infinite_stamina) {
            StaminaMultipliers multipliers = stamina_multipliers(slider);
            command::call_setter(natives[Native::stamina_drain_set],
                                 NativeArgs(entity, multipliers.drain));
            command::call_setter(natives[Native::stamina_recharge_set],
                                 NativeArgs(entity, multipliers.recharge));
        }
        if (full) refill_stamina(natives, entity);
        return;
    case Effect::health_refill: {
        if (!full) return;
        mirel::Result<Optional<u32>> max = engine::max_health(player.ref);
        if (!max || !max.value()) return;
        // A ped that went away since the handle was taken simply keeps its health.
        (void)engine::set_health(player.ref, i32(max.value().value()));
        return;
    }
    case Effect::meters:
        if (!full) return;
        if (options.verbose) {
            meter_set_up(natives, entity);
        } else {
            for (i32 meter = 0; meter < meter_count; ++meter) fill_meter(natives, entity, meter);
        }
        return;
    case Effect::lung_capacity:
        command::call_setter(natives[Native::lung_capacity_set],
                             NativeArgs(entity, lung_capacity_seconds(slider)));
        return;
    case Effect::shooting_ability:
        engine::set_shooting_ability(entity, i32(capped(slider)));
        return;
    }
}

} // namespace durvik
