/*
 * Turns a game event into one line of text that tests can compare as a string. line() starts with
 * the event's name, then picks by kind the fields that matter and passes them to small formatters
 * for hexadecimal, short decimal and seat text. Nothing is kept between calls.
 */
#include "event_lines.h"

#include <cstdio>

namespace mirel::testing {
namespace {

std::string str(Str s) {
    return std::string(s.data(), s.size());
}

} // namespace

std::string hex(u64 v) {
    // A 64-bit value needs at most 16 digits and a terminator. There is no 0x prefix: 255 gives
    // FF.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
    return buf;
}

namespace {

std::string num(float v) {
    char buf[24];
    // %g keeps six significant digits and drops trailing zeros: 1234.5678 gives 1234.57 and 100
    // gives 100.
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
    case GameEventKind::PlayerSpawned:
        return out + " ped " + hex(e.entity.address) + " handle " + hex(e.entity.handle.words[0]);
    case GameEventKind::PlayerModelChanged:
        return out + " " + hex(e.previous_model) + " " + hex(e.model);
    case GameEventKind::EnteredVehicle:
        return out + " " + seat(e.seat) + " vehicle " + hex(e.entity.address);
    case GameEventKind::LeftVehicle:
        return out + " " + seat(e.previous_seat);
    case GameEventKind::SwitchedSeat:
        return out + " " + seat(e.previous_seat) + " " + seat(e.seat) + " vehicle " +
               hex(e.entity.address);
    case GameEventKind::WeaponChanged:
        // The value is printed even when unarmed, so a stale one shows up in the comparison.
        return out + " " + (e.previously_armed ? "armed " : "unarmed ") + hex(e.previous_weapon) +
               (e.armed ? " armed " : " unarmed ") + hex(e.weapon);
    case GameEventKind::WantedLevelChanged:
        return out + " " + std::to_string(e.previous_wanted_level) + " " +
               std::to_string(e.wanted_level);
    case GameEventKind::InteriorChanged:
        return out + " " + (e.previously_inside ? "in " : "out ") + hex(e.previous_interior) +
               (e.inside ? " in " : " out ") + hex(e.interior);
    case GameEventKind::WaypointSet:
    case GameEventKind::WaypointReached:
        return out + " " + num(e.x) + " " + num(e.y);
    case GameEventKind::ZoneEntered:
    case GameEventKind::ZoneLeft:
        return out + " " + str(e.zone.view());
    default:
        return out;
    }
}

} // namespace mirel::testing
