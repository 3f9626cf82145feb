#include "durvik/upkeep.h"

#include "engine/game_functions.h"
#include "engine/player.h"

namespace durvik {
namespace {

using mirel::Native;
using mirel::NativeArgs;
namespace command = mirel::command;
namespace engine = mirel::engine;

// The game's own pace and time under water, for giving them back.
constexpr float game_stamina_multiplier = 1.0f;
constexpr float game_lung_capacity_seconds = 30.0f;
constexpr float infinite_recharge = 10.0f;
constexpr float full_stamina = 100.0f;

// The ped may have gone since its reference was taken; then there is no flag to set.
void set_stamina_flag(const mirel::EntityRef& ped, bool on) {
    Optional<u32> now = engine::pool_handle(ped.kind, ped.address);
    if (!now || now.value() != ped.pool_handle) return;
    engine::set_ped_config_flag(ped.address, mirel::stamina_ped_flag, on);
}

void set_multipliers(const NativeTable& natives, ScriptHandle entity, float drain, float recharge) {
    command::call_setter(natives[Native::stamina_drain_set], NativeArgs(entity, drain));
    command::call_setter(natives[Native::stamina_recharge_set], NativeArgs(entity, recharge));
}

} // namespace

void focus_upkeep(const NativeTable& natives, ScriptHandle entity) {
    for (i32 meter = 0; meter < 2; ++meter)
        command::call_setter(natives[Native::ability_fill],
                             NativeArgs(entity, meter, 100.0f, 1, 1));
}

void stamina_upkeep(const NativeTable& natives, const PlayerEntity& player) {
    set_stamina_flag(player.ref, true);
    set_multipliers(natives, player.handle, 0.0f, infinite_recharge);
    Optional<float> now =
        command::get_float(natives[Native::stamina_get], NativeArgs(player.handle));
    // More than full (a game bonus) is kept.
    float amount = now && now.value() > full_stamina ? now.value() : full_stamina;
    command::call_setter(natives[Native::stamina_set], NativeArgs(player.handle, amount));
}

void stamina_restore(const NativeTable& natives, const PlayerEntity& player) {
    set_stamina_flag(player.ref, false);
    set_multipliers(natives, player.handle, game_stamina_multiplier, game_stamina_multiplier);
}

void restore_at_unload(NativeTable& natives) {
    engine::build_native_table(natives);
    Optional<mirel::EntityRef> ref = engine::player_ref();
    if (!ref) return;
    set_stamina_flag(ref.value(), false);
    mirel::Result<ScriptHandle> handle = engine::script_handle(ref.value());
    if (!handle) return;
    set_multipliers(natives, handle.value(), game_stamina_multiplier, game_stamina_multiplier);
    command::call_setter(natives[Native::lung_capacity_set],
                         NativeArgs(handle.value(), game_lung_capacity_seconds));
}

} // namespace durvik
