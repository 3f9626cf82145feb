// The context's reach into the game's own state, over the fixed-address game functions.
#include "engine/game_functions.h"
#include "engine/stats.h"
#include "mirel/mod.h"

namespace mirel {

constexpr Error stat_refused = Error::refused("the game did not take the stat's value");

bool GameOps::stat_exists(StatKey key) const {
    return engine::stat_exists(key);
}
Optional<i32> GameOps::stat_read_int(StatKey key) const {
    return engine::stat_read_int(key);
}
Optional<float> GameOps::stat_read_float(StatKey key) const {
    return engine::stat_read_float(key);
}
Status GameOps::stat_write_int(StatKey key, i32 value) {
    if (!engine::stat_write_int(key, value)) return stat_refused;
    return {};
}
void GameOps::stat_write_float(StatKey key, float value) {
    engine::stat_write_float(key, value);
}

Result<Optional<u32>> GameOps::max_health(const EntityRef& ped) {
    return engine::max_health(ped);
}
Status GameOps::set_health(const EntityRef& ped, i32 health) {
    return engine::set_health(ped, health);
}
void GameOps::set_shooting_ability(ScriptHandle ped, i32 level) {
    engine::set_shooting_ability(ped, level);
}
Status GameOps::set_ped_no_tiring_once(const EntityRef& ped, bool on) {
    // A ped that went since its reference was taken has no flag to set.
    Optional<u32> now = engine::pool_handle(ped.kind, ped.address);
    if (!now || now.value() != ped.pool_handle) return Error::entity_gone();
    engine::set_ped_config_flag(ped.address, stamina_ped_flag, on);
    return {};
}

} // namespace mirel
