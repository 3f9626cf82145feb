// A mod that logs every game event and vehicle change it is told of, one "told: " line each, so
// that tests and scenarios check what a mod sees by its log. Its start hook adds the zone `yard`,
// a circle of 10 m around the origin; `drop_yard` removes it.
#include "mirel/mod.h"

namespace {

using mirel::GameEvent;
using mirel::GameEventKind;
using mirel::ModContext;
using mirel::Status;

// Gives the role as a plain number, so a seat prints as two numbers, role then index: role 1,
// index 0 gives `1,0`.
unsigned role(mirel::Seat seat) {
    return unsigned(seat.role);
}

// Picks the fields to log by the event's kind. Where a kind logs both an old and a new value, the
// old one comes first: a wanted level going from 0 to 2 ends its line with `0 2`. Whoever reads
// the log depends on that order.
Status tell(ModContext& ctx, const GameEvent& e) {
    mirel::Str name = mirel::game_event_name(e.kind);
    switch (e.kind) {
    case GameEventKind::EnteredVehicle:
        ctx.log("told: {} {},{} vehicle {}", name, role(e.seat), e.seat.index, e.entity.address);
        break;
    // The seat just left is in `previous_seat`, not in `seat`.
    case GameEventKind::LeftVehicle:
        ctx.log("told: {} {},{}", name, role(e.previous_seat), e.previous_seat.index);
        break;
    case GameEventKind::SwitchedSeat:
        ctx.log("told: {} {},{} {},{}", name, role(e.previous_seat), e.previous_seat.index,
                role(e.seat), e.seat.index);
        break;
    case GameEventKind::WeaponChanged:
        ctx.log("told: {} {} {} {} {}", name, e.previously_armed, e.previous_weapon, e.armed,
                e.weapon);
        break;
    case GameEventKind::WantedLevelChanged:
        ctx.log("told: {} {} {}", name, e.previous_wanted_level, e.wanted_level);
        break;
    case GameEventKind::InteriorChanged:
        ctx.log("told: {} {} {} {} {}", name, e.previously_inside, e.previous_interior, e.inside,
                e.interior);
        break;
    case GameEventKind::WaypointSet:
    case GameEventKind::WaypointReached:
        ctx.log("told: {} {:.1} {:.1}", name, e.x, e.y);
        break;
    case GameEventKind::ZoneEntered:
    case GameEventKind::ZoneLeft:
        ctx.log("told: {} {}", name, e.zone.view());
        break;
    // Kinds with no case above still leave a line, with their name alone.
    default:
        ctx.log("told: {}", name);
        break;
    }
    return {};
}

// Only registers handlers; the zone waits for the start hook because adding it takes a ModContext.
void set_up(mirel::ModDefinition& mod) {
    mod.on_game_event(&tell);
    mod.on_entity_created(mirel::EntityKind::Vehicle,
                          [](ModContext& ctx, const mirel::GameEntity& e) -> Status {
                              ctx.log("told: vehicle created at {}", e.address);
                              return {};
                          });
    mod.on_entity_removed(
        mirel::EntityKind::Vehicle,
        [](ModContext& ctx, const mirel::GameEntity& e, mirel::u64 model) -> Status {
            ctx.log("told: vehicle removed at {} model {}", e.address, model);
            return {};
        });
    // A point at (6, 6) is about 8.5 m out and inside, (8, 8) about 11.3 m and outside. The result
    // of `add` becomes the hook's own.
    mod.on_start(
        [](ModContext& ctx) { return ctx.zones().add("yard", mirel::Zone::circle(0, 0, 10)); });
    // The name must match the one the start hook adds.
    mod.add_action("drop_yard", [](ModContext& ctx) { return ctx.zones().remove("yard"); });
}

} // namespace

// `constinit` stops the build if filling this entry would need code run at load time.
constinit const mirel::ModEntry mirel::linked_mod = {"mirel-events", "1.0", &set_up};
