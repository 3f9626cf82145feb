#include "game/world_functions.h"

#include "game/exported_calls.h"
#include "game/natives.h"

#include <cmath>
#include <cstring>

namespace sim::game {
namespace {

SIM_MSABI std::uint32_t vehicle_ready(std::uint64_t vehicle) {
    GameModel* m = called("vehicle_ready");
    if (!m) return 0;
    Entity* v = of_kind(m, vehicle, EntityKind::vehicle, "vehicle_ready");
    return v && v->vehicle.set_up ? 1 : 0;
}

bool valid_seat(const VehicleWorld& v, std::int32_t seat) {
    return seat >= -1 && seat < v.seats - 1;
}

SIM_MSABI std::uint32_t seat_accepts(std::uint64_t vehicle, std::int32_t seat, std::uint64_t ped) {
    GameModel* m = called("seat_accepts");
    if (!m) return 0;
    Entity* v = of_kind(m, vehicle, EntityKind::vehicle, "seat_accepts");
    Entity* p = of_kind(m, ped, EntityKind::ped, "seat_accepts");
    if (!v || !p || !valid_seat(v->vehicle, seat)) return 0;
    if (v->vehicle.refuse_seat || !p->world.ready_to_seat) return 0;
    auto taken = v->vehicle.occupants.find(seat);
    return taken == v->vehicle.occupants.end() || taken->second == ped ? 1 : 0;
}

SIM_MSABI void seat_ped(std::uint64_t vehicle, std::int32_t seat, std::uint64_t ped) {
    GameModel* m = called("seat_ped");
    if (!m) return;
    Entity* v = of_kind(m, vehicle, EntityKind::vehicle, "seat_ped");
    Entity* p = of_kind(m, ped, EntityKind::ped, "seat_ped");
    if (!v || !p || !valid_seat(v->vehicle, seat) || v->vehicle.seat_command_ignored) return;
    v->vehicle.occupants[seat] = ped;
    p->world.vehicle = vehicle;
    p->world.seat = seat;
}

SIM_MSABI std::uint64_t ped_vehicle(std::uint64_t ped) {
    GameModel* m = called("ped_vehicle");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "ped_vehicle");
    return p ? p->world.vehicle : 0;
}

// The inventory is named by the ped's address with the low bit set: any value the mod must
// hand back unchanged.
SIM_MSABI std::uint64_t ped_inventory(std::uint64_t ped) {
    GameModel* m = called("ped_inventory");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "ped_inventory");
    return p && p->world.has_inventory ? ped | 1 : 0;
}

SIM_MSABI std::uint32_t inventory_has_weapon(std::uint64_t inventory, std::uint32_t weapon) {
    GameModel* m = called("inventory_has_weapon");
    if (!m) return 0;
    if (!(inventory & 1)) {
        m->protocol_error("inventory_has_weapon: not an inventory");
        return 0;
    }
    Entity* p = of_kind(m, inventory & ~std::uint64_t{1}, EntityKind::ped, "inventory_has_weapon");
    return p && p->world.weapons.count(weapon) ? 1 : 0;
}

SIM_MSABI std::uint32_t equip_weapon(std::uint64_t ped, std::uint32_t weapon) {
    GameModel* m = called("equip_weapon");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "equip_weapon");
    if (!p || p->world.refuse_equip || !p->world.weapons.count(weapon)) return 0;
    p->world.in_hand = weapon;
    return 1;
}

SIM_MSABI void script_equip_weapon(std::uint64_t ped, std::uint32_t weapon) {
    GameModel* m = called("script_equip_weapon");
    if (!m) return;
    Entity* p = of_kind(m, ped, EntityKind::ped, "script_equip_weapon");
    if (!p) return;
    p->world.in_hand = weapon;
    p->world.drawn_by_script = weapon;
}

SIM_MSABI std::uint32_t shape_test_start(const float* start, const float* end, std::uint32_t flags,
                                         const std::uint64_t* ignore) {
    GameModel* m = called("shape_test_start");
    if (!m) return 0;
    ShapeTests& tests = m->world.shape_tests;
    if (tests.free <= 0) return 0;
    --tests.free;
    ShapeTests::Started s{};
    for (int i = 0; i < 3; ++i) {
        s.from[i] = start[i];
        s.to[i] = end[i];
    }
    s.flags = flags;
    if (ignore) {
        s.ignore = {ignore[0], ignore[1]};
        if (!m->entity_by_handle(ScriptHandle{{ignore[0], ignore[1]}}))
            m->protocol_error("shape_test_start: the entity to ignore has no such handle");
    }
    tests.started.push_back(s);
    return std::uint32_t(tests.started.size());
}

// The record the mod reads: hit, hit entity, position, normal, the entity's script handle.
struct TestRecord {
    std::uint32_t hit, hit_entity;
    float position[3], normal[3];
    std::uint64_t entity[2];
};
static_assert(sizeof(TestRecord) == 48);

SIM_MSABI std::uint32_t shape_test_result(std::uint32_t test, void* out) {
    GameModel* m = called("shape_test_result");
    if (!m) return 0;
    ShapeTests& tests = m->world.shape_tests;
    if (test == 0 || test > tests.started.size()) {
        m->protocol_error("shape_test_result: no such test");
        return 0;
    }
    if (!tests.ready) return 0;
    ShapeTests::Started& s = tests.started[test - 1];
    if (s.held) tests.give_back(s);
    TestRecord r{};
    if (!tests.walls.empty()) {
        if (auto hit = first_wall_hit(s.from, s.to, tests.walls)) {
            r.hit = 1;
            std::memcpy(r.position, hit->position.data(), 12);
            std::memcpy(r.normal, hit->normal.data(), 12);
            if (Entity* e = hit->entity ? m->entity_at(hit->entity) : nullptr) {
                r.hit_entity = 1;
                r.entity[0] = e->handle.words[0];
                r.entity[1] = e->handle.words[1];
            }
        }
        std::memcpy(out, &r, sizeof(r));
        return 1;
    }
    r.hit = tests.hit ? 1 : 0;
    std::memcpy(r.position, tests.position.data(), 12);
    std::memcpy(r.normal, tests.normal.data(), 12);
    if (tests.hit && (tests.hit_entity || tests.empty_handle)) {
        r.hit_entity = 1;
        if (!tests.empty_handle)
            if (Entity* e = m->entity_at(*tests.hit_entity)) {
                r.entity[0] = e->handle.words[0];
                r.entity[1] = e->handle.words[1];
            }
    }
    std::memcpy(out, &r, sizeof(r));
    return 1;
}

SIM_MSABI std::uint64_t entity_of_handle(const std::uint64_t* handle, std::uint32_t* kind) {
    GameModel* m = called("entity_of_handle");
    if (!m) return 0;
    Entity* e = m->entity_by_handle(ScriptHandle{{handle[0], handle[1]}});
    if (!e) return 0;
    *kind = std::uint32_t(e->kind);
    return e->address;
}

SIM_MSABI std::uint32_t head_position(std::uint64_t ped, float* out) {
    GameModel* m = called("head_position");
    if (!m) return 1;
    Entity* p = of_kind(m, ped, EntityKind::ped, "head_position");
    if (!p) return 1;
    switch (p->world.skeleton) {
    case Skeleton::none:
        return 1;
    case Skeleton::unreadable:
        return 2;
    case Skeleton::no_head_bone:
        return 3;
    case Skeleton::head_bone_unreadable:
        return 4;
    case Skeleton::readable:
        break;
    }
    std::memcpy(out, p->world.head.data(), 12);
    return 0;
}

SIM_MSABI void load_collision(float, float, float) {
    if (GameModel* m = called("load_collision")) ++m->world.ground.collision_requests;
}

SIM_MSABI std::uint32_t ground_height(float x, float y, float z, float* out) {
    GameModel* m = called("ground_height");
    if (!m) return 0;
    GroundModel& ground = m->world.ground;
    ground.ground_queries.push_back({x, y, z});
    if (ground.collision_requests == 0) {
        m->protocol_error("ground_height: asked before any collision was loaded");
        return 0;
    }
    if (!ground.height) return 0;
    *out = *ground.height;
    return 1;
}

SIM_MSABI void place_ped(std::uint64_t ped, float x, float y, float z) {
    GameModel* m = called("place_ped");
    if (!m) return;
    Entity* p = of_kind(m, ped, EntityKind::ped, "place_ped");
    if (!p) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        m->protocol_error("place_ped: a coordinate is not finite");
    p->world.position = {x, y, z};
    p->world.placements.push_back({x, y, z});
}

SIM_MSABI std::uint32_t damage_values(std::uint64_t ped, float* out) {
    GameModel* m = called("damage_values");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "damage_values");
    if (!p || p->world.damage_unreadable) return 0;
    std::memcpy(out, p->world.damage.data(), sizeof(float) * damage_types);
    return 1;
}

SIM_MSABI void set_damage_value(std::uint64_t ped, std::uint32_t type, float value) {
    GameModel* m = called("set_damage_value");
    if (!m) return;
    Entity* p = of_kind(m, ped, EntityKind::ped, "set_damage_value");
    if (!p) return;
    if (type >= damage_types) {
        m->protocol_error("set_damage_value: type " + std::to_string(type));
        return;
    }
    p->world.damage[type] = value;
}

SIM_MSABI std::uint32_t ped_flag(std::uint64_t ped, std::uint32_t flag) {
    GameModel* m = called("ped_flag");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "ped_flag");
    if (!p) return 0;
    auto it = p->flags.find(flag);
    return it != p->flags.end() && it->second ? 1 : 0;
}

SIM_MSABI std::uint32_t weapon_slot_count(std::uint64_t ped) {
    GameModel* m = called("weapon_slot_count");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "weapon_slot_count");
    return p ? std::uint32_t(p->world.slot_unlimited.size()) : 0;
}

SIM_MSABI std::uint32_t weapon_slot_unlimited(std::uint64_t ped, std::uint32_t index) {
    GameModel* m = called("weapon_slot_unlimited");
    if (!m) return 0;
    Entity* p = of_kind(m, ped, EntityKind::ped, "weapon_slot_unlimited");
    if (!p) return 0;
    if (index >= p->world.slot_unlimited.size()) {
        m->protocol_error("weapon_slot_unlimited: record " + std::to_string(index));
        return 0;
    }
    return p->world.slot_unlimited[index] ? 1 : 0;
}

SIM_MSABI void set_weapon_slot_unlimited(std::uint64_t ped, std::uint32_t index) {
    GameModel* m = called("set_weapon_slot_unlimited");
    if (!m) return;
    Entity* p = of_kind(m, ped, EntityKind::ped, "set_weapon_slot_unlimited");
    if (!p) return;
    if (index >= p->world.slot_unlimited.size()) {
        m->protocol_error("set_weapon_slot_unlimited: record " + std::to_string(index));
        return;
    }
    p->world.slot_unlimited[index] = true;
}

SIM_MSABI std::uint64_t streaming_focus() {
    GameModel* m = called("streaming_focus");
    return m ? m->world.streaming_focus : 0;
}

SIM_MSABI void set_streaming_focus(std::uint64_t focus) {
    if (GameModel* m = called("set_streaming_focus")) m->world.streaming_focus = focus;
}

SIM_MSABI std::uint32_t request_model(std::uint64_t model) {
    GameModel* m = called("request_model");
    if (!m) return 0;
    ModelRequests& r = m->world.model_requests;
    if (!r.models.count(model)) return 0;
    std::uint32_t id = r.next_id++;
    r.held[id] = model;
    return id;
}

SIM_MSABI std::uint32_t model_loaded(std::uint64_t model) {
    GameModel* m = called("model_loaded");
    if (!m) return 0;
    auto it = m->world.model_requests.models.find(model);
    return it != m->world.model_requests.models.end() && it->second ? 1 : 0;
}

SIM_MSABI void release_model(std::uint32_t request) {
    GameModel* m = called("release_model");
    if (!m) return;
    ModelRequests& r = m->world.model_requests;
    auto it = r.held.find(request);
    if (it == r.held.end()) {
        m->protocol_error("release_model: request " + std::to_string(request) + " not held");
        return;
    }
    r.released.push_back(it->second);
    r.held.erase(it);
}

} // namespace

const std::vector<WorldExport>& world_exports() {
    static const std::vector<WorldExport> list = {
        {"mirel_world_vehicle_ready", address_of(&vehicle_ready)},
        {"mirel_world_seat_accepts", address_of(&seat_accepts)},
        {"mirel_world_seat_ped", address_of(&seat_ped)},
        {"mirel_world_ped_vehicle", address_of(&ped_vehicle)},
        {"mirel_world_ped_inventory", address_of(&ped_inventory)},
        {"mirel_world_inventory_has_weapon", address_of(&inventory_has_weapon)},
        {"mirel_world_equip_weapon", address_of(&equip_weapon)},
        {"mirel_world_script_equip_weapon", address_of(&script_equip_weapon)},
        {"mirel_world_shape_test_start", address_of(&shape_test_start)},
        {"mirel_world_shape_test_result", address_of(&shape_test_result)},
        {"mirel_world_entity_of_handle", address_of(&entity_of_handle)},
        {"mirel_world_head_position", address_of(&head_position)},
        {"mirel_world_load_collision", address_of(&load_collision)},
        {"mirel_world_ground_height", address_of(&ground_height)},
        {"mirel_world_place_ped", address_of(&place_ped)},
        {"mirel_world_damage_values", address_of(&damage_values)},
        {"mirel_world_set_damage_value", address_of(&set_damage_value)},
        {"mirel_world_ped_flag", address_of(&ped_flag)},
        {"mirel_world_weapon_slot_count", address_of(&weapon_slot_count)},
        {"mirel_world_weapon_slot_unlimited", address_of(&weapon_slot_unlimited)},
        {"mirel_world_set_weapon_slot_unlimited", address_of(&set_weapon_slot_unlimited)},
        {"mirel_world_streaming_focus", address_of(&streaming_focus)},
        {"mirel_world_set_streaming_focus", address_of(&set_streaming_focus)},
        {"mirel_world_request_model", address_of(&request_model)},
        {"mirel_world_model_loaded", address_of(&model_loaded)},
        {"mirel_world_release_model", address_of(&release_model)},
    };
    return list;
}

} // namespace sim::game
