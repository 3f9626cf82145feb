// One look at the player: what the event step compares with the look before.
#pragma once

#include "engine/event_functions.h"
#include "mirel/events.h"

namespace mirel::events {

struct PlayerSample {
    enum class Validity : u8 { None, NoPlayer, Present };
    Validity validity = Validity::None;
    GameEntity ped;
    u64 model = 0;
    bool dead = false;
    // The vehicle: address 0 when on foot. Its handle may be empty when the game gave none.
    GameEntity vehicle;
    Seat seat;
    bool armed = false;
    u32 weapon = 0;
    u32 wanted_level = 0;
    bool inside = false;
    u32 interior = 0;
    bool waypoint = false;
    float waypoint_x = 0, waypoint_y = 0;
    bool position_valid = false;
    float x = 0, y = 0, z = 0;

    bool present() const { return validity == Validity::Present; }
    bool in_vehicle() const { return vehicle.address != 0; }
};

// The game's answers for "no weapon", and the weapon types that count as armed.
inline constexpr u32 no_weapon_hashes[3] = {0, 0xA2719263, 0x5595784F};
inline constexpr u32 armed_type_mask = 7;
inline constexpr i32 max_passenger_seats = 15;
inline constexpr u32 max_wanted_level = 6;

// Reads the player through `game`, which must offer every entry.
PlayerSample take_sample(engine::EventFunctions& game);

} // namespace mirel::events
