// The game's own state that its script functions do not reach: named stats, a ped's health,
// the player's shooting ability and the ped flag that keeps a ped from tiring. A mod gets them
// from its context: `ctx.game().stat_read_int(key)`.
//
// They are game functions at known places of the measured build only: on another build the
// reads give nothing and the writes do nothing (those that answer fail with `Refused`).
#pragma once

#include "mirel/entity.h"
#include "mirel/native_args.h"
#include "mirel/optional.h"
#include "mirel/result.h"
#include "mirel/stat_key.h"

namespace mirel {

class GameOps {
  public:
    // Whether the game has the stat registered.
    bool stat_exists(StatKey key) const;
    // The stat's value, when the game has it and reads it with that type.
    Optional<i32> stat_read_int(StatKey key) const;
    Optional<float> stat_read_float(StatKey key) const;
    // `Refused` when the game does not take the value (or has no such stat).
    Status stat_write_int(StatKey key, i32 value);
    // The game gives no answer for a float write.
    void stat_write_float(StatKey key, float value);

    // The ped's maximum health; nothing when the game gives none. `EntityGone` for a ped whose
    // pool entry is no longer the same one.
    Result<Optional<u32>> max_health(const EntityRef& ped);
    // `InvalidArgument` for a negative health, `EntityGone` as above.
    Status set_health(const EntityRef& ped, i32 health);
    // The game's shooting ability of the ped (0..100).
    // The game gives no answer.
    void set_shooting_ability(ScriptHandle ped, i32 level);
    // Sets or clears the no-tiring ped flag (540) once, on this ped only; `EntityGone` when its
    // pool entry is no longer the same one. `world().set_player_no_tiring` keeps it applied.
    Status set_ped_no_tiring_once(const EntityRef& ped, bool on);

  private:
    friend class ModContext;
    GameOps() = default;
};

} // namespace mirel
