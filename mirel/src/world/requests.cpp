// Requests the game needs several frames for: seating the player, drawing a weapon once it is
// in the inventory, teleporting onto ground that is still loading. Each is checked when asked
// for, then stepped once per tick until it is done or its time is up; it ends with at most
// one log line.
#include "engine/player.h"
#include "log/log.h"
#include "world/world.h"

namespace mirel {
namespace {

using engine::WorldEntry;
using namespace world_limits;

bool finite(float v) {
    return __builtin_isfinite(v);
}

inline constexpr Str teleport_target_not_finite = "the target must be finite";

} // namespace

// Success means only that the request is queued. The seating itself happens in seat_step on a
// later tick, and a failure there reaches the log, not the caller.
Status World::seat_player(u64 now, const EntityRef& vehicle, i32 seat) {
    Optional<EntityRef> player = engine::player_ref();
    if (!player) return Error::not_in_game();
    Handled ped = MIREL_TRY(handled(player.value()));
    Handled car = MIREL_TRY(handled(vehicle));
    // The handles are stored beside the entities so that each step can tell whether both are still
    // the ones that were asked for.
    seats_.push(SeatRequest{ped, car, seat, now});
    requests_pending_ = true;
    return {};
}

World::Step World::seat_step(SeatRequest& request, u64 now) {
    // This comes first because the addresses used below are meaningful only while both entities
    // still hold. A vanished ped or vehicle drops the request without a log line.
    if (!still_there(request.ped) || !still_there(request.vehicle)) return Step::done;
    Status usable = game_.require_all({WorldEntry::vehicle_ready, WorldEntry::seat_accepts,
                                       WorldEntry::seat_ped, WorldEntry::ped_vehicle});
    if (!usable) {
        log::write("seating: {}", usable.error().text());
        return Step::done;
    }
    u64 ped = request.ped.entity.address, vehicle = request.vehicle.entity.address;
    // Running out of time does not end the request by itself; it only turns the waits below into
    // failures. At exactly 5000 ms a request still waits. A vehicle that turns ready on a later
    // tick still gets its attempt.
    bool timed_out = clock::elapsed(now, request.since) > seat_wait_ms;
    if (!game_.get<WorldEntry::vehicle_ready>()(vehicle)) {
        if (!timed_out) return Step::wait;
        log::write("vehicle never finished setup for seating");
        return Step::done;
    }
    // Only the latest successful seating is remembered. If it took this same seat at 10000, this
    // request waits until 11500 before it asks the game, even when its own time is already up.
    if (seat_taken_) {
        SeatTaken taken = seat_taken_.value();
        if (taken.vehicle == vehicle && taken.seat == request.seat &&
            clock::elapsed(now, taken.at) < seat_taken_ms)
            return Step::wait;
    }
    if (!game_.get<WorldEntry::seat_accepts>()(vehicle, request.seat, ped)) {
        if (!timed_out) return Step::wait;
        log::write("the player can't be seated: the game refused the seat");
        return Step::done;
    }
    game_.get<WorldEntry::seat_ped>()(vehicle, request.seat, ped);
    // The seat command's effect is read back in the same tick: unless the ped's vehicle is now
    // this one, the request fails and the seat is not marked as taken.
    if (game_.get<WorldEntry::ped_vehicle>()(ped) != vehicle) {
        log::write("the player can't be seated: the game's seat command did not seat them");
        return Step::done;
    }
    seat_taken_ = SeatTaken{vehicle, request.seat, now};
    return Step::done;
}

Status World::draw_weapon(u64 now, const EntityRef& ped, u32 weapon) {
    Handled who = MIREL_TRY(handled(ped));
    // The weapon need not be in the inventory yet; draw_step waits for it, counting from this now.
    draws_.push(DrawRequest{who, weapon, now});
    requests_pending_ = true;
    return {};
}

World::Step World::draw_step(DrawRequest& request, u64 now) {
    if (!still_there(request.ped)) return Step::done;
    Status usable = game_.require_all({WorldEntry::ped_inventory, WorldEntry::inventory_has_weapon,
                                       WorldEntry::equip_weapon, WorldEntry::script_equip_weapon});
    if (!usable) {
        log::write("drawing a weapon: {}", usable.error().text());
        return Step::done;
    }
    u64 ped = request.ped.entity.address;
    u64 inventory = game_.get<WorldEntry::ped_inventory>()(ped);
    // A ped without an inventory ends the request at once and silently, without using the waiting
    // time.
    if (inventory == 0) return Step::done;
    if (!game_.get<WorldEntry::inventory_has_weapon>()(inventory, request.weapon)) {
        // The limit is inclusive: after 6000 ms the request still waits, and the first tick past
        // that gives up.
        if (clock::elapsed(now, request.since) <= weapon_wait_ms) return Step::wait;
        log::write("weapon {:#010x} never appeared in the inventory; not drawing it",
                   request.weapon);
        return Step::done;
    }
    Str how = "equip";
    // The script call is only the fallback for when the direct equip reports failure. The log line
    // names the path taken, not whether the weapon is in hand.
    if (!game_.get<WorldEntry::equip_weapon>()(ped, request.weapon)) {
        game_.get<WorldEntry::script_equip_weapon>()(ped, request.weapon);
        how = "script";
    }
    log::write("drawing weapon {:#010x} ({} request)", request.weapon, how);
    return Step::done;
}

Status World::teleport(u64 now, const EntityRef& ped, float x, float y, float fallback_height) {
    // The game would put the ped nowhere, and a NaN height never compares as loaded ground.
    if (!finite(x) || !finite(y) || !finite(fallback_height))
        return Error::invalid_argument(teleport_target_not_finite);
    Handled who = MIREL_TRY(handled(ped));
    // A newer teleport replaces one still looking for ground.
    teleport_ = TeleportRequest{who, x, y, fallback_height, now, false};
    teleporting_ = true;
    // Teleports are stepped by the upkeep tick rather than the request tick, so the upkeep flag
    // has to be raised here or the step might not run.
    note_upkeep();
    return {};
}

World::Step World::teleport_step(TeleportRequest& request, u64 now) {
    if (!still_there(request.ped)) return Step::done;
    Status usable = game_.require_all(
        {WorldEntry::place_ped, WorldEntry::load_collision, WorldEntry::ground_height});
    if (!usable) {
        log::write("teleport: {}", usable.error().text());
        return Step::done;
    }
    u64 ped = request.ped.entity.address;
    // The first step puts the ped at the fallback height, once. Repeating it on each tick would
    // keep pulling the ped back to the target while the ground loads.
    if (!request.placed) {
        game_.get<WorldEntry::place_ped>()(ped, request.x, request.y, request.height);
        request.placed = true;
    }
    // Collision is asked for again on each tick until ground is found or the time runs out.
    game_.get<WorldEntry::load_collision>()(request.x, request.y, request.height);
    float ground = 0;
    // The search starts above the fallback height so that ground higher than it can be found too.
    // With a fallback of 30 it starts at 80; ground at 42.5 then puts the ped at 43.5.
    if (game_.get<WorldEntry::ground_height>()(request.x, request.y,
                                               request.height + ground_search_above_m, &ground) &&
        finite(ground)) {
        float z = ground + above_ground_m;
        game_.get<WorldEntry::place_ped>()(ped, request.x, request.y, z);
        log::write("teleport: on the ground at ({:.1}, {:.1}, {:.1})", request.x, request.y, z);
        return Step::done;
    }
    // After the time is up nothing is moved: the ped is left to the first placement.
    if (clock::elapsed(now, request.since) <= ground_wait_ms) return Step::wait;
    log::write("teleport: the ground didn't load in time; staying at height {:.1}", request.height);
    return Step::done;
}

} // namespace mirel
