/*
 * Compares two player samples and appends events for what differs, then tests the player's
 * position against the zones. derive_events() looks at the player, model, vehicle, weapon, wanted
 * level, interior and waypoint in that order, which is the order the events have in `out`. Two
 * pieces of state belong to the caller and must be handed back at the next sample: `reached` keeps
 * a waypoint from being reported at each sample within reach, and `inside` tells a zone entry from
 * a longer stay.
 */
#include "events/changes.h"

namespace mirel::events {
namespace {

using K = GameEventKind;

GameEvent event(K kind) {
    GameEvent e;
    e.kind = kind;
    return e;
}

bool same_vehicle(const PlayerSample& a, const PlayerSample& b) {
    return a.vehicle.address == b.vehicle.address && a.vehicle.handle == b.vehicle.handle;
}

bool seat_changed(Seat a, Seat b) {
    if (a.role != b.role) return true;
    // The index counts for passengers only; in another role a different index is still the same
    // seat.
    return a.role == SeatRole::Passenger && a.index != b.index;
}

// Compared in double so that the bound itself counts as reached.
bool within(float px, float py, float wx, float wy, float distance) {
    // With offsets 15 and 20 and a distance of 25, 225 + 400 = 625 is not above 625, so the point
    // is reached.
    double dx = double(px) - wx, dy = double(py) - wy;
    return dx * dx + dy * dy <= double(distance) * distance;
}

bool is_reached(const ReachedWaypoint& reached, float x, float y) {
    // Exact comparison works because add_reached() stores the very floats the sample held; a
    // waypoint moved even slightly counts as another one.
    return reached.present && reached.x == x && reached.y == y;
}

void add_reached(Vec<GameEvent>& out, ReachedWaypoint& reached, float x, float y) {
    GameEvent e = event(K::WaypointReached);
    e.x = x, e.y = y;
    out.push(std::move(e));
    reached = {true, x, y};
}

void player_changes(const PlayerSample& p, const PlayerSample& n, Vec<GameEvent>& out) {
    // A new life shows as another non-zero ped address, another handle, or a dead player alive
    // again. It takes precedence over a death seen in the same pair of samples.
    bool spawned = (n.ped.address != p.ped.address && n.ped.address != 0) ||
                   n.ped.handle != p.ped.handle || (p.dead && !n.dead);
    if (spawned) {
        // No event without a valid handle. When the next sample has one, the handle differs from
        // this one and the spawn is reported then.
        if (!n.ped.handle.valid()) return;
        GameEvent e = event(K::PlayerSpawned);
        e.entity = n.ped;
        out.push(std::move(e));
    } else if (n.dead && !p.dead) {
        out.push(event(K::PlayerDied));
    }
}

void entered(const PlayerSample& n, Vec<GameEvent>& out) {
    if (!n.vehicle.handle.valid()) return;
    GameEvent e = event(K::EnteredVehicle);
    e.seat = n.seat;
    e.entity = n.vehicle;
    out.push(std::move(e));
}

void left(const PlayerSample& p, Vec<GameEvent>& out) {
    GameEvent e = event(K::LeftVehicle);
    e.previous_seat = p.seat;
    out.push(std::move(e));
}

void vehicle_changes(const PlayerSample& p, const PlayerSample& n, Vec<GameEvent>& out) {
    if (!p.in_vehicle() && n.in_vehicle()) {
        entered(n, out);
    } else if (p.in_vehicle() && !n.in_vehicle()) {
        left(p, out);
    } else if (p.in_vehicle() && n.in_vehicle()) {
        // Going straight from one vehicle to another gives two events, left and then entered, so a
        // handler that pairs them stays in step.
        if (!same_vehicle(p, n)) {
            left(p, out);
            entered(n, out);
        } else if (seat_changed(p.seat, n.seat) && n.vehicle.handle.valid()) {
            GameEvent e = event(K::SwitchedSeat);
            e.previous_seat = p.seat;
            e.seat = n.seat;
            e.entity = n.vehicle;
            out.push(std::move(e));
        }
    }
}

void other_changes(const PlayerSample& p, const PlayerSample& n, Vec<GameEvent>& out) {
    // The weapon is compared only when both samples are armed, so whatever value an unarmed sample
    // carries makes no event.
    if (p.armed != n.armed || (p.armed && n.armed && p.weapon != n.weapon)) {
        GameEvent e = event(K::WeaponChanged);
        e.previously_armed = p.armed, e.previous_weapon = p.weapon;
        e.armed = n.armed, e.weapon = n.weapon;
        out.push(std::move(e));
    }
    if (p.wanted_level != n.wanted_level) {
        GameEvent e = event(K::WantedLevelChanged);
        e.previous_wanted_level = p.wanted_level, e.wanted_level = n.wanted_level;
        out.push(std::move(e));
    }
    if (p.inside != n.inside || (p.inside && p.interior != n.interior)) {
        GameEvent e = event(K::InteriorChanged);
        e.previously_inside = p.inside, e.previous_interior = p.interior;
        e.inside = n.inside, e.interior = n.interior;
        out.push(std::move(e));
    }
}

void waypoint_changes(const PlayerSample& p, const PlayerSample& n, ReachedWaypoint& reached,
                      Vec<GameEvent>& out) {
    // A waypoint moved to another place gives WaypointSet alone, without WaypointCleared before
    // it.
    if (n.waypoint &&
        (!p.waypoint || p.waypoint_x != n.waypoint_x || p.waypoint_y != n.waypoint_y)) {
        GameEvent e = event(K::WaypointSet);
        e.x = n.waypoint_x, e.y = n.waypoint_y;
        out.push(std::move(e));
    } else if (!n.waypoint && p.waypoint) {
        // Arriving clears the waypoint in the game, often before a sample saw the player
        // within reach of it.
        if (n.position_valid && !is_reached(reached, p.waypoint_x, p.waypoint_y) &&
            within(n.x, n.y, p.waypoint_x, p.waypoint_y, reach_when_cleared_m))
            add_reached(out, reached, p.waypoint_x, p.waypoint_y);
        out.push(event(K::WaypointCleared));
    }
    // Runs after a WaypointSet too: a waypoint placed 10 m from the player is set and reached in
    // the same sample.
    if (n.position_valid && n.waypoint && !is_reached(reached, n.waypoint_x, n.waypoint_y) &&
        within(n.x, n.y, n.waypoint_x, n.waypoint_y, reach_distance_m))
        add_reached(out, reached, n.waypoint_x, n.waypoint_y);
}

bool contains(const Vec<String>& names, Str name) {
    for (const String& n : names)
        if (n.view() == name) return true;
    return false;
}

} // namespace

void derive_events(const PlayerSample& previous, const PlayerSample& next, ReachedWaypoint& reached,
                   Vec<GameEvent>& out) {
    if (previous.validity == PlayerSample::Validity::None || !next.present()) return;
    player_changes(previous, next, out);
    // `previous` may be a sample without a player, and its model is nothing to compare with.
    if (previous.present() && next.model != previous.model) {
        GameEvent e = event(K::PlayerModelChanged);
        e.previous_model = previous.model, e.model = next.model;
        out.push(std::move(e));
    }
    vehicle_changes(previous, next, out);
    other_changes(previous, next, out);
    waypoint_changes(previous, next, reached, out);
}

bool inside_zone(const Zone& zone, float x, float y, float z) {
    double dx = double(x) - zone.centre[0], dy = double(y) - zone.centre[1];
    // Squares are compared, which needs no root and keeps the edge inside: radius 5 with offsets 3
    // and 4 gives 25 against 25.
    double r2 = double(zone.radius) * zone.radius;
    switch (zone.shape) {
    case Zone::Shape::Sphere: {
        double dz = double(z) - zone.centre[2];
        return dx * dx + dy * dy + dz * dz <= r2;
    }
    case Zone::Shape::Circle:
        // A circle ignores height, so it holds at any `z`.
        return dx * dx + dy * dy <= r2;
    case Zone::Shape::Box:
        return x >= zone.min[0] && x <= zone.max[0] && y >= zone.min[1] && y <= zone.max[1] &&
               z >= zone.min[2] && z <= zone.max[2];
    }
    return false;
}

void check_zones(const Vec<NamedZone>& zones, const PlayerSample& sample, Vec<String>& inside,
                 Vec<GameEvent>& out) {
    // Without a position `inside` stays as it is, so a loading screen doesn't count as leaving the
    // zones.
    if (!sample.present() || !sample.position_valid) return;
    for (const NamedZone& z : zones) {
        bool in = inside_zone(z.zone, sample.x, sample.y, sample.z);
        bool listed = contains(inside, z.name.view());
        // Only a change goes on from here, which also keeps each name in `inside` at most once.
        if (in == listed) continue;
        GameEvent e = event(in ? K::ZoneEntered : K::ZoneLeft);
        e.zone = z.name.clone();
        out.push(std::move(e));
        if (in)
            inside.push(z.name.clone());
        else
            inside.erase_if([&](const String& n) { return n.view() == z.name.view(); });
    }
    // A name left behind would make a zone registered under it later count as already entered.
    inside.erase_if([&](const String& n) {
        for (const NamedZone& z : zones)
            if (z.name.view() == n.view()) return false;
        return true;
    });
}

} // namespace mirel::events
