// Game functions reached at fixed addresses of the measured build: stat access, health,
// shooting and the ped flag. On another build none of them is called: reads give no value
// and writes do nothing.
#pragma once

#include "command/native_args.h"
#include "engine/entity.h"
#include "sys/optional.h"
#include "sys/result.h"

namespace mirel {

// What the game resolves a stat key to before it writes the stat.
struct StatReference {
    u32 words[3] = {};
};
static_assert(sizeof(StatReference) == 12);

inline constexpr Str negative_health = "health can't be negative";
// The ped configuration flag that keeps the player from tiring; infinite stamina holds it on.
inline constexpr u32 stamina_ped_flag = 540;

namespace engine {

// `key` is the address of the game's stat key record.
// Whether the game has the stat registered (false also when the function is unavailable).
bool stat_exists(const void* key);
// The stat's value, when the game reads it with that type.
Optional<i32> stat_read_int(const void* key);
Optional<float> stat_read_float(const void* key);

// The stat's reference for the writes below.
Optional<StatReference> stat_reference(const void* key);
// Whether the game accepted the value.
Optional<bool> stat_write_int(const StatReference& reference, i32 value);
void stat_write_float(const StatReference& reference, float value);

// The entity is checked and converted with `script_handle`; its error comes back unchanged.
Result<Optional<u32>> max_health(const EntityRef& entity);
// `InvalidArgument` for a negative health, before anything else.
Status set_health(const EntityRef& entity, i32 health);
void set_shooting_ability(ScriptHandle entity, i32 level);

// Sets ped configuration flag `flag` of the ped at `ped` (the game's own flag numbers).
void set_ped_config_flag(u64 ped, u32 flag, bool on);

} // namespace engine
} // namespace mirel
