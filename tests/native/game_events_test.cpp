// Game events from two player samples made by hand: the player's life, seats, weapons, wanted
// level, interiors, waypoints with their reach distances, zones, and the entity lists' merge.
#include "event_lines.h"
#include "module_fixture.h"

#include "events/changes.h"
#include "events/entity_watch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using events::PlayerSample;

class GameEventsTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

constexpr u64 ped_a = 0x1000, car = 0x2000, van = 0x3000;
constexpr u32 pistol = 0x1B06D571, unarmed = 0xA2719263, rifle = 0x83BF0278;

// On foot at the origin, alive, unarmed, not wanted, outside, no waypoint.
PlayerSample on_foot() {
    PlayerSample s;
    s.validity = PlayerSample::Validity::Present;
    s.ped = {ped_a, {{0x11, 0}}, EntityKind::Ped};
    s.model = 0xAA;
    s.weapon = unarmed;
    s.position_valid = true;
    return s;
}

PlayerSample in_seat(u64 vehicle, SeatRole role, u32 index = 0, u64 handle = 0) {
    PlayerSample s = on_foot();
    s.vehicle = {vehicle, {{handle ? handle : vehicle + 1, 0}}, EntityKind::Vehicle};
    s.seat = {role, index};
    return s;
}

PlayerSample at(float x, float y, PlayerSample s = on_foot()) {
    s.x = x, s.y = y;
    return s;
}

PlayerSample with_waypoint(PlayerSample s, float x, float y) {
    s.waypoint = true;
    s.waypoint_x = x, s.waypoint_y = y;
    return s;
}

// Runs `samples` in order from a fresh state; the lines of each sample's events, joined by "; ",
// one entry per sample after the first.
std::vector<std::string> run(const std::vector<PlayerSample>& samples) {
    std::vector<std::string> out;
    PlayerSample previous;
    events::ReachedWaypoint reached;
    for (const PlayerSample& next : samples) {
        Vec<GameEvent> produced;
        events::derive_events(previous, next, reached, produced);
        if (previous.validity != PlayerSample::Validity::None) {
            std::string joined;
            for (const GameEvent& e : produced) joined += (joined.empty() ? "" : "; ") + line(e);
            out.push_back(joined);
        } else {
            EXPECT_EQ(produced.size(), 0u) << "the first sample is only a baseline";
        }
        if (next.present() || previous.validity == PlayerSample::Validity::None) previous = next;
    }
    return out;
}

TEST_F(GameEventsTest, SamplesBecomeEventsInTheirOrder) {
    PlayerSample dead = on_foot();
    dead.dead = true;
    PlayerSample new_ped = on_foot();
    new_ped.ped = {0x1800, {{0x12, 0}}, EntityKind::Ped};
    PlayerSample new_model = on_foot();
    new_model.model = 0xBB;
    PlayerSample no_player;
    no_player.validity = PlayerSample::Validity::NoPlayer;
    PlayerSample no_vehicle_handle = in_seat(car, SeatRole::Driver);
    no_vehicle_handle.vehicle.handle = {};
    PlayerSample with_pistol = on_foot();
    with_pistol.armed = true, with_pistol.weapon = pistol;
    PlayerSample with_rifle = with_pistol;
    with_rifle.weapon = rifle;
    PlayerSample other_unarmed = on_foot();
    other_unarmed.weapon = 0x5595784F;
    PlayerSample wanted = on_foot();
    wanted.wanted_level = 3;
    PlayerSample inside = on_foot();
    inside.inside = true, inside.interior = 0x51;
    PlayerSample other_room = inside;
    other_room.interior = 0x52;

    struct Case {
        const char* what;
        std::vector<PlayerSample> samples;
        std::vector<std::string> expected; // per sample after the first
    };
    const Case cases[] = {
        {"nothing changed", {on_foot(), on_foot()}, {""}},
        {"dying and respawning with the same ped",
         {on_foot(), dead, dead, on_foot()},
         {"player_died", "", "player_spawned ped 1000 handle 11"}},
        {"a new ped is a spawn, not a death",
         {on_foot(), new_ped},
         {"player_spawned ped 1800 handle 12"}},
        {"a loading screen in between compares with the ped before it",
         {on_foot(), no_player, new_ped},
         {"", "player_spawned ped 1800 handle 12"}},
        {"model changed", {on_foot(), new_model}, {"player_model_changed AA BB"}},
        {"entering, as driver",
         {on_foot(), in_seat(car, SeatRole::Driver)},
         {"entered_vehicle 0,0 vehicle 2000"}},
        {"a vehicle without a handle is not announced", {on_foot(), no_vehicle_handle}, {""}},
        {"driver to passenger is one switch",
         {in_seat(car, SeatRole::Driver), in_seat(car, SeatRole::Passenger, 1)},
         {"switched_seat 0,0 1,1 vehicle 2000"}},
        {"passenger to passenger only when the index changes",
         {in_seat(car, SeatRole::Passenger, 0), in_seat(car, SeatRole::Passenger, 0),
          in_seat(car, SeatRole::Passenger, 2)},
         {"", "switched_seat 1,0 1,2 vehicle 2000"}},
        {"the same address with another handle is another vehicle",
         {in_seat(car, SeatRole::Driver), in_seat(car, SeatRole::Driver, 0, 0x99)},
         {"left_vehicle 0,0; entered_vehicle 0,0 vehicle 2000"}},
        {"one vehicle straight into another",
         {in_seat(car, SeatRole::Passenger, 1), in_seat(van, SeatRole::Driver)},
         {"left_vehicle 1,1; entered_vehicle 0,0 vehicle 3000"}},
        {"leaving", {in_seat(car, SeatRole::Passenger, 3), on_foot()}, {"left_vehicle 1,3"}},
        {"unarmed to a pistol: previously armed is false",
         {on_foot(), with_pistol},
         {"weapon_changed unarmed A2719263 armed 1B06D571"}},
        {"pistol to rifle, then holstered",
         {with_pistol, with_rifle, on_foot()},
         {"weapon_changed armed 1B06D571 armed 83BF0278",
          "weapon_changed armed 83BF0278 unarmed A2719263"}},
        {"one no-weapon hash to another is no change", {on_foot(), other_unarmed}, {""}},
        {"wanted level up and down",
         {on_foot(), wanted, on_foot()},
         {"wanted_level_changed 0 3", "wanted_level_changed 3 0"}},
        {"interiors: going in, another room, going out",
         {on_foot(), inside, inside, other_room, on_foot()},
         {"interior_changed out 0 in 51", "", "interior_changed in 51 in 52",
          "interior_changed in 52 out 0"}},
        {"a waypoint set, moved and cleared far away",
         {on_foot(), with_waypoint(on_foot(), 500, 0), with_waypoint(on_foot(), 500, 1), on_foot()},
         {"waypoint_set 500 0", "waypoint_set 500 1", "waypoint_cleared"}},
        {"within 25 m reached once; cleared then without a second reached",
         {with_waypoint(at(0, 0), 100, 0), with_waypoint(at(80, 0), 100, 0),
          with_waypoint(at(90, 0), 100, 0), at(100, 0)},
         {"waypoint_reached 100 0", "", "waypoint_cleared"}},
        {"25 m exactly is reached, on the ground plane only",
         {with_waypoint(at(0, 0), 100, 0), with_waypoint(at(100, 25), 100, 0)},
         {"waypoint_reached 100 0"}},
        {"cleared at 40 m: reached with the old waypoint first",
         {with_waypoint(at(0, 0), 100, 0), with_waypoint(at(60, 0), 100, 0), at(60, 0)},
         {"", "waypoint_reached 100 0; waypoint_cleared"}},
        {"cleared at 60 m exactly still counts, beyond it does not",
         {with_waypoint(at(0, 0), 100, 0), at(40, 0), with_waypoint(at(0, 0), 100, 0), at(39, 0)},
         {"waypoint_reached 100 0; waypoint_cleared", "waypoint_set 100 0", "waypoint_cleared"}},
        {"a new waypoint set within reach is set, then reached",
         {at(0, 0), with_waypoint(at(0, 0), 10, 10)},
         {"waypoint_set 10 10; waypoint_reached 10 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.samples), c.expected);
    }
}

TEST_F(GameEventsTest, NoPlayerOrNoPositionMakesNoEvents) {
    PlayerSample no_player;
    no_player.validity = PlayerSample::Validity::NoPlayer;
    PlayerSample previous = on_foot();
    events::ReachedWaypoint reached;
    Vec<GameEvent> produced;
    events::derive_events(previous, no_player, reached, produced);
    EXPECT_EQ(produced.size(), 0u);

    // The waypoint is in reach, but where the player is can't be told.
    PlayerSample unknown = with_waypoint(at(100, 0), 100, 0);
    unknown.position_valid = false;
    events::derive_events(with_waypoint(at(0, 0), 100, 0), unknown, reached, produced);
    EXPECT_EQ(produced.size(), 0u);
}

Vec<events::NamedZone> zones_of(std::initializer_list<std::pair<const char*, Zone>> list) {
    Vec<events::NamedZone> zones;
    for (const auto& [name, zone] : list)
        zones.push(events::NamedZone{String(Str(name, std::strlen(name))), zone});
    return zones;
}

std::string zone_lines(const Vec<events::NamedZone>& zones, const PlayerSample& s,
                       Vec<String>& inside) {
    Vec<GameEvent> produced;
    events::check_zones(zones, s, inside, produced);
    std::string joined;
    for (const GameEvent& e : produced) joined += (joined.empty() ? "" : "; ") + line(e);
    return joined;
}

PlayerSample at3(float x, float y, float z) {
    PlayerSample s = at(x, y);
    s.z = z;
    return s;
}

TEST_F(GameEventsTest, ZoneShapesIncludeTheirBounds) {
    struct Case {
        const char* what;
        Zone zone;
        float x, y, z;
        bool inside;
    };
    const Case cases[] = {
        {"sphere, on its surface", Zone::sphere(0, 0, 0, 10), 6, 8, 0, true},
        {"sphere, above it", Zone::sphere(0, 0, 0, 10), 0, 0, 10.5f, false},
        {"circle, at any height", Zone::circle(0, 0, 10), 6, 8, 500, true},
        {"circle, just outside", Zone::circle(0, 0, 10), 6, 8.01f, 0, false},
        {"box, on its corner", Zone::box(-1, -2, -3, 1, 2, 3), 1, -2, 3, true},
        {"box, past one bound", Zone::box(-1, -2, -3, 1, 2, 3), 0, 0, 3.01f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(events::inside_zone(c.zone, c.x, c.y, c.z), c.inside);
    }
}

TEST_F(GameEventsTest, ZonesAreEnteredAndLeftInRegistrationOrder) {
    Vec<events::NamedZone> zones =
        zones_of({{"yard", Zone::circle(0, 0, 50)}, {"shed", Zone::box(0, 0, 0, 5, 5, 5)}});
    Vec<String> inside;
    EXPECT_EQ(zone_lines(zones, at3(100, 100, 0), inside), "");
    EXPECT_EQ(zone_lines(zones, at3(1, 1, 1), inside), "zone_entered yard; zone_entered shed");
    EXPECT_EQ(zone_lines(zones, at3(1, 1, 1), inside), "");
    EXPECT_EQ(zone_lines(zones, at3(10, 1, 1), inside), "zone_left shed");
    PlayerSample unknown = at3(100, 100, 0);
    unknown.position_valid = false;
    EXPECT_EQ(zone_lines(zones, unknown, inside), "") << "no position, no change";
    EXPECT_EQ(zone_lines(zones, at3(100, 100, 0), inside), "zone_left yard");
}

TEST_F(GameEventsTest, RemovingAZoneWhileInsideLeavesSilently) {
    Vec<events::NamedZone> zones =
        zones_of({{"yard", Zone::circle(0, 0, 50)}, {"field", Zone::circle(0, 0, 80)}});
    Vec<String> inside;
    EXPECT_EQ(zone_lines(zones, at3(1, 1, 0), inside), "zone_entered yard; zone_entered field");
    zones.erase(0);
    EXPECT_EQ(zone_lines(zones, at3(200, 0, 0), inside), "zone_left field");
    EXPECT_EQ(inside.size(), 0u);
    // Added back while the player is inside: entered again, as it was never left.
    Vec<events::NamedZone> again = zones_of({{"yard", Zone::circle(0, 0, 50)}});
    EXPECT_EQ(zone_lines(again, at3(1, 1, 0), inside), "zone_entered yard");
}

events::SeenEntity seen(u64 address, u64 handle, u64 model = 0) {
    return events::SeenEntity{GameEntity{address, {{handle, 0}}, EntityKind::Vehicle}, model};
}

TEST_F(GameEventsTest, TheMergeWalkFindsCreatedAndRemovedEntities) {
    Vec<events::SeenEntity> previous;
    for (auto e :
         {seen(0x100, 1, 0xA1), seen(0x200, 2, 0xA2), seen(0x300, 3, 0xA3), seen(0x500, 5, 0xA5)})
        previous.push(e);
    // 0x200 went, 0x300 is the same record with a new entity in it, 0x400 and 0x600 came.
    Vec<events::SeenEntity> now;
    for (auto e : {seen(0x600, 6), seen(0x100, 1), seen(0x300, 9), seen(0x500, 5), seen(0x400, 4)})
        now.push(e);
    events::sort_scan(now);
    Vec<events::SeenEntity> created, removed;
    std::vector<u64> models_read;
    events::merge_scan(
        previous, now,
        [&](const GameEntity& e) {
            models_read.push_back(e.address);
            return e.address + 0xB000;
        },
        created, removed);

    auto listed = [](const Vec<events::SeenEntity>& list) {
        std::string out;
        for (const events::SeenEntity& s : list)
            out += hex(s.entity.address) + "/" + hex(s.entity.handle.words[0]) + "=" +
                   hex(s.model) + " ";
        return out;
    };
    EXPECT_EQ(listed(created), "300/9=B300 400/4=B400 600/6=B600 ");
    EXPECT_EQ(listed(removed), "200/2=A2 300/3=A3 ");
    EXPECT_EQ(listed(now), "100/1=A1 300/9=B300 400/4=B400 500/5=A5 600/6=B600 ")
        << "entities seen before keep the model read when first seen";
    EXPECT_EQ(models_read, (std::vector<u64>{0x300, 0x400, 0x600}));
}

} // namespace
} // namespace mirel::testing
