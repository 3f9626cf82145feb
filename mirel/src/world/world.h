// The world operations' state: requests carried over ticks, the switches kept on the player,
// the streaming focus to give back and the automatic model requests. The runtime ticks it at
// two steps of the frame; mods reach it through `WorldOps`.
#pragma once

#include "engine/game_functions.h"
#include "engine/world_functions.h"
#include "mirel/world.h"
#include "sys/vec.h"
#include "win32/clock.h"

namespace mirel {

// Limits of the requests, in tick milliseconds.
namespace world_limits {
inline constexpr u64 seat_wait_ms = 5000;
// A seat just taken by another request is left alone this long.
inline constexpr u64 seat_taken_ms = 1500;
inline constexpr u64 weapon_wait_ms = 6000;
inline constexpr u64 ground_wait_ms = 5000;
// Ground is asked for from this far above the fallback height.
inline constexpr float ground_search_above_m = 50.0f;
inline constexpr float above_ground_m = 1.0f;
inline constexpr u64 invincibility_check_ms = 1000;
inline constexpr u64 player_upkeep_ms = 1000;
inline constexpr u64 model_unused_ms = 60000;
} // namespace world_limits

class World {
  public:
    // First in the work phase: invincibility and the other player upkeep, the teleport's ground
    // search, the streaming focus given back, unused model requests released. An idle
    // world costs one test of one flag.
    void tick_upkeep(u64 now) {
        if (upkeep_wanted_) run_upkeep(now);
    }
    // After the store's write: seating and weapon requests.
    void tick_requests(u64 now) {
        if (requests_pending_) run_requests(now);
    }
    // What the world still holds in the game goes back at once, as no tick will come to do
    // it: the streaming focus, the invincible ped's own values, every model request.
    void release_at_unload();

    // The operations behind `WorldOps`.
    Status seat_player(u64 now, const EntityRef& vehicle, i32 seat);
    Status draw_weapon(u64 now, const EntityRef& ped, u32 weapon);
    Result<ProbeHit> probe(Vec3 start, Vec3 end, Optional<EntityRef> ignore);
    Result<Vec3> head_position(const EntityRef& ped);
    // The script handle of the vehicle the ped sits in; an empty handle on foot.
    Result<ScriptHandle> vehicle_handle(const EntityRef& ped);
    Status teleport(u64 now, const EntityRef& ped, float x, float y, float fallback_height);
    Status set_invincible(bool on);
    Status set_player_no_tiring(u64 now, const EntityRef& player, bool on);
    Status lift_weapon_slot_limit(bool on);
    Status set_streaming_focus(u64 now, const EntityRef& focus, u64 give_back_after_ms);
    Status request_model(u64 now, u64 model);
    void note_model_used(u64 model);

  private:
    struct Handled {
        EntityRef entity;
        ScriptHandle handle;
    };
    struct SeatRequest {
        Handled ped;
        Handled vehicle;
        i32 seat;
        u64 since;
    };
    struct DrawRequest {
        Handled ped;
        u32 weapon;
        u64 since;
    };
    struct TeleportRequest {
        Handled ped;
        float x, y, height;
        u64 since;
        bool placed;
    };
    struct SeatTaken {
        u64 vehicle;
        i32 seat;
        u64 at;
    };
    struct Invincibility {
        bool on = false;
        bool applied = false; // to `ped`
        Handled ped;
        bool saved = false; // `values` hold what the ped had before
        float values[engine::damage_type_count] = {};
        u64 checked_at = 0;
    };
    struct PedFlag {
        bool remembered = false;
        bool on = false;
        Handled ped;
        u64 at = 0;
    };
    struct PlayerUpkeep {
        bool slots_lifted = false;
        bool seen = false; // `ped` is the last player ped looked after
        Handled ped;
        u64 at = 0;
    };
    struct StreamingFocus {
        bool held = false;
        u64 saved = 0;
        u64 set = 0;
        u64 give_back_at = 0;
    };
    struct ModelRequest {
        u64 model;
        u64 since;
        u32 request;
        bool used;
    };

    // A step's result: keep the request for the next tick or drop it.
    enum class Step : u8 { wait, done };
    Step seat_step(SeatRequest& request, u64 now);
    Step draw_step(DrawRequest& request, u64 now);
    Step teleport_step(TeleportRequest& request, u64 now);
    void keep_invincible(u64 now);
    void keep_player_settings(u64 now);
    // Restores the saved focus unless something else moved it since.
    void give_back_focus();
    void release_unused_models(u64 now);
    void run_upkeep(u64 now);
    void run_requests(u64 now);
    // Brings `upkeep_wanted_` up to date after anything that switches upkeep on or off.
    void note_upkeep();
    // The entity with its script handle now; the handle's error when it has none.
    static Result<Handled> handled(const EntityRef& entity);
    // Whether `handled` still names the same entity with the same script handle.
    static bool still_there(const Handled& handled);
    void zero_damage_values(u64 ped);
    // Gives the ped invincibility was applied to its own values, while it is still the
    // player's; invincibility is off afterwards.
    void end_invincibility();
    void release(const ModelRequest& request);

    engine::WorldFunctions game_;
    Vec<SeatRequest> seats_;
    Vec<DrawRequest> draws_;
    Optional<SeatTaken> seat_taken_;
    bool teleporting_ = false;
    TeleportRequest teleport_ = {};
    Invincibility invincibility_;
    PedFlag ped_flag_;
    PlayerUpkeep upkeep_;
    StreamingFocus focus_;
    Vec<ModelRequest> models_;
    bool upkeep_wanted_ = false;
    bool requests_pending_ = false; // seats_ or draws_ hold one
};

} // namespace mirel
