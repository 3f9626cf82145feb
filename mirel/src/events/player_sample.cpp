/*
 * Builds one snapshot of the player by asking the game's functions field by field. Without a
 * player or a script handle for it, the sample comes back early as NoPlayer with the other fields
 * at their defaults. Once it is Present, a vehicle, position or waypoint the game can't give
 * simply stays at its default.
 */
#include "events/player_sample.h"

#include "engine/player.h"

namespace mirel::events {
namespace {

using engine::EventEntry;

bool finite(float v) {
    return __builtin_isfinite(v);
}

bool is_no_weapon(u32 hash) {
    for (u32 none : no_weapon_hashes)
        if (hash == none) return true;
    return false;
}

GameEntity with_handle(const EntityRef& ref) {
    GameEntity entity{ref.address, {}, ref.kind};
    if (Result<ScriptHandle> handle = engine::script_handle(ref)) entity.handle = handle.value();
    return entity;
}

void read_vehicle(engine::EventFunctions& game, PlayerSample& s) {
    u64 vehicle = game.get<EventEntry::ped_vehicle>()(s.ped.address);
    if (vehicle == 0) return;
    Result<EntityRef> ref = engine::entity_ref(EntityKind::Vehicle, vehicle);
    // Without a reference the address is still kept, so in_vehicle() holds even when the handle is
    // empty.
    s.vehicle = ref ? with_handle(ref.value()) : GameEntity{vehicle, {}, EntityKind::Vehicle};
    auto occupant = game.get<EventEntry::seat_occupant>();
    if (occupant(vehicle, -1) == s.ped.address) return; // the driver
    i32 seats = game.get<EventEntry::passenger_seats>()(vehicle);
    // Bounds the loop whatever the game answers: -1 becomes 0 and tries no seat, 40 becomes 15 and
    // tries seats 0 to 14.
    seats = seats < 0 ? 0 : seats > max_passenger_seats ? max_passenger_seats : seats;
    for (i32 seat = 0; seat < seats; ++seat) {
        if (occupant(vehicle, seat) == s.ped.address) {
            s.seat = {SeatRole::Passenger, u32(seat)};
            return;
        }
    }
    // In the vehicle but in no seat we can name (getting in or out): counted as the driver's,
    // the one seat every vehicle has.
}

} // namespace

PlayerSample take_sample(engine::EventFunctions& game) {
    PlayerSample s;
    s.validity = PlayerSample::Validity::NoPlayer;
    Optional<EntityRef> player = engine::player_ref();
    if (!player) return s;
    Result<ScriptHandle> handle = engine::script_handle(player.value());
    if (!handle) return s;
    s.validity = PlayerSample::Validity::Present;
    u64 ped = player.value().address;
    s.ped = {ped, handle.value(), EntityKind::Ped};
    s.model = game.get<EventEntry::model_identity>()(ped);
    i32 state = game.get<EventEntry::ped_state>()(ped);
    s.dead = state == 5 || state == 6;

    float at[3] = {};
    // One NaN or infinite coordinate rejects the whole position.
    if (game.get<EventEntry::entity_position>()(ped, at) && finite(at[0]) && finite(at[1]) &&
        finite(at[2])) {
        s.position_valid = true;
        s.x = at[0], s.y = at[1], s.z = at[2];
    }
    read_vehicle(game, s);

    u32 weapon = game.get<EventEntry::current_weapon>()(ped);
    // The raw hash is stored below even when this comes out false.
    s.armed = !is_no_weapon(weapon) && game.get<EventEntry::ped_armed>()(ped, armed_type_mask);
    s.weapon = weapon;

    i32 level = game.get<EventEntry::wanted_level>()();
    // The sign is tested first because u32(-1) is 4294967295, which would otherwise be capped to 6
    // instead of 0.
    s.wanted_level = level < 0 ? 0 : u32(level) > max_wanted_level ? max_wanted_level : u32(level);

    u32 interior = 0;
    s.inside = game.get<EventEntry::interior>()(ped, &interior) != 0;
    s.interior = s.inside ? interior : 0;

    float xy[2] = {};
    if (game.get<EventEntry::waypoint>()(xy) && finite(xy[0]) && finite(xy[1])) {
        s.waypoint = true;
        s.waypoint_x = xy[0], s.waypoint_y = xy[1];
    }
    return s;
}

} // namespace mirel::events
