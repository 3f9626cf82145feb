// Turning two player samples into game events, and the zones' entry and exit. Pure: the
// tests drive it with samples made by hand.
#pragma once

#include "events/player_sample.h"
#include "sys/vec.h"

namespace mirel::events {

// The last waypoint reported as reached.
struct ReachedWaypoint {
    bool present = false;
    float x = 0, y = 0;
};

// Reached when within this distance on the ground plane, bounds included: the current
// waypoint, and one the game has just cleared.
inline constexpr float reach_distance_m = 25.0f;
inline constexpr float reach_when_cleared_m = 60.0f;

// The events of `next` after `previous`, appended to `out` in their order, waypoints reached
// included. Nothing unless `previous` exists and `next` has a player.
void derive_events(const PlayerSample& previous, const PlayerSample& next, ReachedWaypoint& reached,
                   Vec<GameEvent>& out);

struct NamedZone {
    String name;
    Zone zone;
};

bool inside_zone(const Zone& zone, float x, float y, float z);

// Zones entered and left at the sample's position, in registration order; `inside` holds the
// names in the order entered. Names of zones no longer registered leave `inside` silently.
void check_zones(const Vec<NamedZone>& zones, const PlayerSample& sample, Vec<String>& inside,
                 Vec<GameEvent>& out);

} // namespace mirel::events
