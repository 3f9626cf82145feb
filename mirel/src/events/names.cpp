// The game events' names and the zone shapes' makers.
#include "mirel/events.h"
#include "sys/fatal.h"

namespace mirel {
namespace {

// Indexed by the numeric value of GameEventKind, so the rows must stay in the enum's order: a
// swapped pair would still compile and report the wrong names.
constexpr Str names[game_event_kind_count] = {
    "player_spawned",   "player_died",   "player_model_changed", "entered_vehicle",
    "left_vehicle",     "switched_seat", "weapon_changed",       "wanted_level_changed",
    "interior_changed", "waypoint_set",  "waypoint_cleared",     "waypoint_reached",
    "zone_entered",     "zone_left",
};

} // namespace

Str game_event_name(GameEventKind kind) {
    MIREL_CHECK(usize(kind) < game_event_kind_count, "game event kind out of range");
    return names[usize(kind)];
}

Zone Zone::sphere(float x, float y, float z, float radius) {
    Zone zone;
    zone.shape = Shape::Sphere;
    zone.centre[0] = x, zone.centre[1] = y, zone.centre[2] = z;
    zone.radius = radius;
    return zone;
}

// Only x and y of the centre are written; centre[2] keeps the default a new Zone has.
Zone Zone::circle(float x, float y, float radius) {
    Zone zone;
    zone.shape = Shape::Circle;
    zone.centre[0] = x, zone.centre[1] = y;
    zone.radius = radius;
    return zone;
}

// The corners are stored as passed, without sorting them, so the caller must give the smaller
// value of each axis first.
Zone Zone::box(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z) {
    Zone zone;
    zone.shape = Shape::Box;
    zone.min[0] = min_x, zone.min[1] = min_y, zone.min[2] = min_z;
    zone.max[0] = max_x, zone.max[1] = max_y, zone.max[2] = max_z;
    return zone;
}

} // namespace mirel
