#include "event_lines.h"

#include <cstdio>

namespace mirel::testing {
namespace {

std::string str(Str s) {
    return std::string(s.data(), s.size());
}

} // namespace

std::string hex(u64 v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    return buf;
}

namespace {

std::string num(float v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%g", double(v));
    return buf;
}

std::string seat(Seat s) {
    return std::to_string(int(s.role)) + "," + std::to_string(s.index);
}

} // namespace

std::string line(const GameEvent& e) {
    std::string out = str(game_event_name(e.kind));
    switch (e.kind) {
    case GameEventKind::player_spawned:
        return out + " ped " + hex(e.entity.address) + " handle " + hex(e.entity.handle.words[0]);
    case GameEventKind::player_model_changed:
        return out + " " + hex(e.previous_model) + " " + hex(e.model);
    case GameEventKind::entered_vehicle:
        return out + " " + seat(e.seat) + " vehicle " + hex(e.entity.address);
    case GameEventKind::left_vehicle:
        return out + " " + seat(e.previous_seat);
    case GameEventKind::switched_seat:
        return out + " " + seat(e.previous_seat) + " " + seat(e.seat) + " vehicle " +
               hex(e.entity.address);
    case GameEventKind::weapon_changed:
        return out + " " + (e.previously_armed ? "armed " : "unarmed ") + hex(e.previous_weapon) +
               (e.armed ? " armed " : " unarmed ") + hex(e.weapon);
    case GameEventKind::wanted_level_changed:
        return out + " " + std::to_string(e.previous_wanted_level) + " " +
               std::to_string(e.wanted_level);
    case GameEventKind::interior_changed:
        return out + " " + (e.previously_inside ? "in " : "out ") + hex(e.previous_interior) +
               (e.inside ? " in " : " out ") + hex(e.interior);
    case GameEventKind::waypoint_set:
    case GameEventKind::waypoint_reached:
        return out + " " + num(e.x) + " " + num(e.y);
    case GameEventKind::zone_entered:
    case GameEventKind::zone_left:
        return out + " " + str(e.zone.view());
    default:
        return out;
    }
}

} // namespace mirel::testing
