// Operations on the game world that the game's script functions alone make awkward. A mod gets
// them from its context: `ctx.world().probe(from, to)`.
//
// The synchronous ones answer with an `Error`. The requests (seating, drawing a weapon,
// teleporting) are checked at once and then carried out over the next ticks; when they time
// out or the game will not do them they write one log line and end. The switches (invincible,
// the ped flag, the weapon slot limit) are kept applied to the player across respawns until
// switched off.
//
// On a game build that does not offer the functions an operation needs it fails with
// `Unsupported` naming the missing function (a request: one log line saying so).
#pragma once

#include "mirel/entity.h"
#include "mirel/native_args.h"
#include "mirel/optional.h"
#include "mirel/result.h"

namespace mirel {

class World;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct ProbeHit {
    bool hit = false;
    Vec3 position;
    Vec3 normal;
    // The entity hit, when it was one, with its script handle.
    Optional<EntityRef> entity;
    ScriptHandle entity_handle;
};

inline constexpr float max_probe_length_m = 5000.0f;
// What a probe collides with: the game's intersection flags.
inline constexpr u32 probe_intersection_flags = 19;

class WorldOps {
  public:
    // The player's ped, while there is a player.
    Optional<EntityRef> player() const;
    // The entity's handle for script functions, after checking that its pool entry is still
    // the same one: `EntityGone` when it is not, `Refused` for buildings and when the game
    // gives no handle.
    Result<ScriptHandle> script_handle(const EntityRef& entity) const;

    // Seats the player in `seat` of `vehicle` once the vehicle is set up and the game accepts
    // the seat, waiting up to 5 s for each. `NotInGame` without a player.
    Status seat_player(const EntityRef& vehicle, i32 seat);
    // Draws the weapon (by its hash) once it is in the ped's inventory, waiting up to 6 s.
    Status draw_weapon(const EntityRef& ped, u32 weapon);
    // A line probe from `start` to `end`, at most 5000 m long, ignoring `ignore`.
    Result<ProbeHit> probe(Vec3 start, Vec3 end, Optional<EntityRef> ignore = {});
    // The world position of the ped's head bone.
    Result<Vec3> head_position(const EntityRef& ped);
    // Puts the ped at (x, y, fallback_height), then onto the ground there once the game has
    // loaded it, 1 m above it; after 5 s without ground it stays at the fallback height.
    Status teleport(const EntityRef& ped, float x, float y, float fallback_height);

    // Keeps every player ped invincible while on; switching off, or unloading, gives the ped
    // the values it had.
    Status set_invincible(bool on);
    // The game's ped configuration flag 540 (no tiring) on the player's ped; an "on" is set on
    // every new player ped and put back whenever the game clears it.
    Status set_player_no_tiring(const EntityRef& player, bool on);
    // While on, every weapon slot record of the player carries the game's unlimited flag.
    Status lift_weapon_slot_limit(bool on);
    // The game streams the world around `focus` for `give_back_after_ms` (or until unload),
    // then around what it streamed around before (unless something else moved the focus
    // meanwhile).
    Status set_streaming_focus(const EntityRef& focus, u64 give_back_after_ms);

    // Asks the game to stream the model in: success once it is loaded, `ModelStreaming` while
    // it loads (an action returning that is run again), `UnknownModel` for a hash the game
    // does not know. The request is released after 60 s unless `note_model_used` said a
    // spawn used it.
    Status request_model(u64 model);
    void note_model_used(u64 model);

  private:
    friend class ModContext;
    WorldOps(World& world, u64 now) : world_(world), now_(now) {}

    World& world_;
    u64 now_;
};

} // namespace mirel
