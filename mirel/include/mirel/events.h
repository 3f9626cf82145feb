// What a mod can be told about the game without polling it: game events about the player,
// entities appearing and going, and zones whose entry and exit become game events.
//
// Handlers are registered in the mod's set-up (`ModDefinition::on_game_event`,
// `on_entity_created`, `on_entity_removed`) and live until unload; zones are added and removed
// through the context between ticks. Everything runs on the runtime's thread in the tick's
// event step. The player is looked at every 100 ms while the mod has a game-event handler; the
// first look is only a baseline. Entity pools are scanned every 250 ms for the kinds somebody
// listens to; entities already there at the first scan are never announced.
#pragma once

#include "mirel/entity.h"
#include "mirel/native_args.h"
#include "mirel/string.h"

namespace mirel {

enum class GameEventKind : u8 {
    PlayerSpawned,
    PlayerDied,
    PlayerModelChanged,
    EnteredVehicle,
    LeftVehicle,
    SwitchedSeat,
    WeaponChanged,
    WantedLevelChanged,
    InteriorChanged,
    WaypointSet,
    WaypointCleared,
    WaypointReached,
    ZoneEntered,
    ZoneLeft,
};
inline constexpr usize game_event_kind_count = usize(GameEventKind::ZoneLeft) + 1;

// "player_spawned", ..., "zone_left": the kinds' names in log lines and profile scopes.
Str game_event_name(GameEventKind kind);

// An entity as events carry it: its address in the game, its script handle and its kind.
struct GameEntity {
    u64 address = 0;
    ScriptHandle handle;
    EntityKind kind = EntityKind::Ped;
    bool operator==(const GameEntity&) const = default;
};

// A seat: the driver's, or passenger seat `index`.
enum class SeatRole : u8 { Driver = 0, Passenger = 1 };

struct Seat {
    SeatRole role = SeatRole::Driver;
    u32 index = 0; // passenger seats only
    bool operator==(const Seat&) const = default;
};

// One game event; only the fields of its kind are filled.
struct GameEvent {
    GameEventKind kind = GameEventKind::PlayerSpawned;
    // player_spawned: the player's ped; entered_vehicle and switched_seat: the vehicle.
    GameEntity entity;
    // player_model_changed: the model record identities, opaque.
    u64 previous_model = 0, model = 0;
    // entered_vehicle: `seat`; left_vehicle: `previous_seat`; switched_seat: both.
    Seat previous_seat, seat;
    // weapon_changed.
    bool previously_armed = false, armed = false;
    u32 previous_weapon = 0, weapon = 0;
    // wanted_level_changed: 0 to 6.
    u32 previous_wanted_level = 0, wanted_level = 0;
    // interior_changed.
    bool previously_inside = false, inside = false;
    u32 previous_interior = 0, interior = 0;
    // waypoint_set, waypoint_reached: the waypoint on the ground plane.
    float x = 0, y = 0;
    // zone_entered, zone_left.
    String zone;
};

// A named area. A sphere and a box count height, a circle does not; the bounds are inside.
struct Zone {
    enum class Shape : u8 { Sphere, Circle, Box };
    Shape shape = Shape::Sphere;
    float centre[3] = {}; // sphere and circle (a circle's z is unused)
    float radius = 0;
    float min[3] = {}, max[3] = {}; // box

    static Zone sphere(float x, float y, float z, float radius);
    static Zone circle(float x, float y, float radius);
    static Zone box(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z);
};

} // namespace mirel
