#include "durvik/upkeep.h"

#include "durvik/script_functions.h"

namespace durvik {
namespace {

using mirel::NativeArgs;

// The game's own pace and time under water, for giving them back.
constexpr float game_stamina_multiplier = 1.0f;
constexpr float game_lung_capacity_seconds = 30.0f;
constexpr float infinite_recharge = 10.0f;
constexpr float full_stamina = 100.0f;

// The ped may have gone since its reference was taken; then there is no flag to set.
void set_stamina_flag(ModContext& ctx, const mirel::EntityRef& ped, bool on) {
    (void)ctx.game().set_ped_no_tiring_once(ped, on);
}

void set_multipliers(ModContext& ctx, ScriptHandle entity, float drain, float recharge) {
    (void)ctx.script().call(script::stamina_drain_set, NativeArgs(entity, drain));
    (void)ctx.script().call(script::stamina_recharge_set, NativeArgs(entity, recharge));
}

} // namespace

void focus_upkeep(ModContext& ctx, ScriptHandle entity) {
    for (i32 meter = 0; meter < 2; ++meter)
        (void)ctx.script().call(script::ability_fill, NativeArgs(entity, meter, 100.0f, 1, 1));
}

void stamina_upkeep(ModContext& ctx, const PlayerEntity& player) {
    set_stamina_flag(ctx, player.ref, true);
    set_multipliers(ctx, player.handle, 0.0f, infinite_recharge);
    Optional<float> now =
        answer(ctx.script().call_float(script::stamina_get, NativeArgs(player.handle)));
    // More than full (a game bonus) is kept.
    float amount = now && now.value() > full_stamina ? now.value() : full_stamina;
    (void)ctx.script().call(script::stamina_set, NativeArgs(player.handle, amount));
}

void stamina_restore(ModContext& ctx, const PlayerEntity& player) {
    set_stamina_flag(ctx, player.ref, false);
    set_multipliers(ctx, player.handle, game_stamina_multiplier, game_stamina_multiplier);
}

void restore_at_unload(ModContext& ctx) {
    mirel::WorldOps world = ctx.world();
    Optional<mirel::EntityRef> ref = world.player();
    if (!ref) return;
    set_stamina_flag(ctx, ref.value(), false);
    mirel::Result<ScriptHandle> handle = world.script_handle(ref.value());
    if (!handle) return;
    set_multipliers(ctx, handle.value(), game_stamina_multiplier, game_stamina_multiplier);
    (void)ctx.script().call(script::lung_capacity_set,
                            NativeArgs(handle.value(), game_lung_capacity_seconds));
}

} // namespace durvik
