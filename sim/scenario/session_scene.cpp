// The speech host's scene, changed by a scenario: the camera, the peds and the walls.
#include "scenario/session.h"

#include <cmath>

namespace sim::scenario {

// Camera and wall changes are finished in the first switch, since they need no ped. What remains
// must name a spawned ped; the player isn't in named_, so these steps can't move it.
Problem Session::change_scene(const SceneChange& c) {
    using W = SceneChange::What;
    game::GameModel& m = game_.model();
    auto point = [&](int at) {
        return game::Point{float(c.numbers[at]), float(c.numbers[at + 1]),
                           float(c.numbers[at + 2])};
    };
    switch (c.what) {
    case W::camera: {
        game::CameraModel& camera = m.world.speech.camera;
        // NaN stands for a field of view that the step didn't give, and the camera then keeps the
        // one it has.
        if (!std::isnan(c.numbers[6])) {
            // The game's own range is the mod's business; only what no camera can have is out.
            if (!(c.numbers[6] > 0 && c.numbers[6] < 180)) return "a field of view not in (0, 180)";
            camera.fov_degrees = float(c.numbers[6]);
        }
        if (!camera.look_at(point(0), point(3)))
            return std::string("the camera can't look at its own place or straight up or down");
        return std::nullopt;
    }
    case W::wall: {
        // Entity 0 marks a wall that belongs to no entity. With a name, the wall stores that
        // entity's address, whether ped or vehicle.
        game::Wall wall{point(0), point(3), 0};
        if (!c.name.empty()) {
            auto it = named_.find(c.name);
            if (it == named_.end()) return "no entity named " + c.name;
            wall.entity = it->second.second;
        }
        m.world.shape_tests.walls.push_back(wall);
        return std::nullopt;
    }
    case W::clear_walls:
        m.world.shape_tests.walls.clear();
        return std::nullopt;
    default:
        break;
    }
    auto it = named_.find(c.name);
    game::Entity* ped = it == named_.end() || it->second.first != game::EntityKind::ped
                            ? nullptr
                            : m.entity_at(it->second.second);
    if (!ped) return "no ped named " + c.name;
    game::PedWorld& p = ped->world;
    switch (c.what) {
    case W::ped_at: {
        // The head moves with the ped.
        game::Point to = point(0);
        for (int i = 0; i < 3; ++i) {
            // Uses the old position, so it has to run before the next line. A head at height 10.7
            // on a ped at 10 moves to 20.7 when the ped goes to 20.
            p.head[i] += to[i] - p.position[i];
            p.position[i] = to[i];
        }
        return std::nullopt;
    }
    case W::ped_walk:
        // Only stores the velocity; the ped moves when later frames call move_peds.
        p.velocity = point(0);
        return std::nullopt;
    case W::ped_head:
        p.skeleton = c.on ? game::Skeleton::readable : game::Skeleton::none;
        return std::nullopt;
    case W::ped_in: {
        auto v = named_.find(c.vehicle);
        game::Entity* vehicle = v == named_.end() || v->second.first != game::EntityKind::vehicle
                                    ? nullptr
                                    : m.entity_at(v->second.second);
        if (!vehicle) return "no vehicle named " + c.vehicle;
        // A ped has to get out first, unlike the player, whom change_world() moves from one seat
        // to another in one step.
        if (p.vehicle) return c.name + " sits in a vehicle already";
        auto& seats = vehicle->vehicle;
        // Takes the first free seat, beginning with the driver's at -1; with 4 seats it tries -1,
        // 0, 1 and 2. The occupant entry and the ped's vehicle and seat are set together, as
        // ped_out relies on both.
        for (std::int32_t seat = -1; seat < seats.seats - 1; ++seat) {
            if (seats.occupants.count(seat)) continue;
            seats.occupants[seat] = ped->address;
            p.vehicle = vehicle->address;
            p.seat = seat;
            return std::nullopt;
        }
        return "no seat of " + c.vehicle + " is free";
    }
    case W::ped_out:
        if (!p.vehicle) return c.name + " sits in no vehicle";
        // The vehicle may have been removed in the meantime; the ped's own link is cleared either
        // way.
        if (game::Entity* vehicle = m.entity_at(p.vehicle))
            vehicle->vehicle.occupants.erase(p.seat);
        p.vehicle = 0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace sim::scenario
