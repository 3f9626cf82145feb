#include "game/event_functions.h"

#include "game/exported_calls.h"
#include "game/natives.h"

#include <string>

namespace sim::game {
namespace {

SIM_MSABI std::uint64_t model_identity(std::uint64_t address) {
    GameModel* m = called("model_identity");
    if (!m) return 0;
    Entity* e = entity_named_by_call(m, address, "model_identity");
    return e ? e->model_identity : 0;
}

SIM_MSABI std::int32_t ped_state(std::uint64_t ped) {
    GameModel* m = called("ped_state");
    if (!m) return -1;
    Entity* p = of_kind(m, ped, EntityKind::ped, "ped_state");
    return p ? p->world.state : -1;
}

SIM_MSABI std::uint32_t entity_position(std::uint64_t address, float* out) {
    GameModel* m = called("entity_position");
    if (!m) return 0;
    Entity* e = entity_named_by_call(m, address, "entity_position");
    if (!e) return 0;
    for (int i = 0; i < 3; ++i) out[i] = e->world.position[i];
    return 1;
}

SIM_MSABI std::uint64_t ped_vehicle(std::uint64_t ped) {
    GameModel* m = called("ped_vehicle");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "ped_vehicle");
    return p ? p->world.vehicle : 0;
}

SIM_MSABI std::int32_t passenger_seats(std::uint64_t vehicle) {
    GameModel* m = called("passenger_seats");
    if (!m) return 0;
    Entity* v = of_kind(m, vehicle, EntityKind::vehicle, "passenger_seats");
    return v ? v->vehicle.seats - 1 : 0;
}

SIM_MSABI std::uint64_t seat_occupant(std::uint64_t vehicle, std::int32_t seat) {
    GameModel* m = called("seat_occupant");
    if (!m) return 0;
    Entity* v = of_kind(m, vehicle, EntityKind::vehicle, "seat_occupant");
    if (!v) return 0;
    auto it = v->vehicle.occupants.find(seat);
    return it == v->vehicle.occupants.end() ? 0 : it->second;
}

SIM_MSABI std::uint32_t current_weapon(std::uint64_t ped) {
    GameModel* m = called("current_weapon");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "current_weapon");
    return p && p->world.in_hand ? p->world.in_hand : unarmed;
}

SIM_MSABI std::uint32_t ped_armed(std::uint64_t ped, std::uint32_t type_mask) {
    GameModel* m = called("ped_armed");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "ped_armed");
    if (type_mask != 7) m->protocol_error("ped_armed: type mask " + std::to_string(type_mask));
    return p && p->world.in_hand != 0 && p->world.in_hand != unarmed ? 1 : 0;
}

SIM_MSABI std::int32_t wanted_level() {
    GameModel* m = called("wanted_level");
    return m ? m->world.player.wanted_level : 0;
}

SIM_MSABI std::uint32_t interior(std::uint64_t ped, std::uint32_t* id) {
    GameModel* m = called("interior");
    if (!m || !of_kind(m, ped, EntityKind::ped, "interior")) return 0;
    *id = m->world.player.inside ? m->world.player.interior : 0;
    return m->world.player.inside ? 1 : 0;
}

SIM_MSABI std::uint32_t waypoint(float* out) {
    GameModel* m = called("waypoint");
    if (!m || !m->world.player.waypoint) return 0;
    out[0] = m->world.player.waypoint_x;
    out[1] = m->world.player.waypoint_y;
    return 1;
}

} // namespace

const std::vector<WorldExport>& event_exports() {
    static const std::vector<WorldExport> list = {
        {"mirel_events_model_identity", address_of(&model_identity)},
        {"mirel_events_ped_state", address_of(&ped_state)},
        {"mirel_events_entity_position", address_of(&entity_position)},
        {"mirel_events_ped_vehicle", address_of(&ped_vehicle)},
        {"mirel_events_passenger_seats", address_of(&passenger_seats)},
        {"mirel_events_seat_occupant", address_of(&seat_occupant)},
        {"mirel_events_current_weapon", address_of(&current_weapon)},
        {"mirel_events_ped_armed", address_of(&ped_armed)},
        {"mirel_events_wanted_level", address_of(&wanted_level)},
        {"mirel_events_interior", address_of(&interior)},
        {"mirel_events_waypoint", address_of(&waypoint)},
    };
    return list;
}

} // namespace sim::game
