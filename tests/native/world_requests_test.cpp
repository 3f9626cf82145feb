// Requests carried over ticks: seating the player, drawing a weapon once it shows up, and
// teleporting onto ground that is still loading; each with its time limit on the tick clock
// and its one log line.
#include "world_fixture.h"

namespace mirel::testing {
namespace {

namespace game = sim::game;
using Lines = std::vector<std::string>;

constexpr std::uint32_t pistol = 0x1B06D571;

class Seating : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        car_ = game().add_entity(game::EntityKind::vehicle);
        start();
    }
    std::string seat(std::int32_t seat = 0) {
        return run(
            [&](WorldOps& w) { return w.seat_player(ref(car_, EntityKind::Vehicle), seat); });
    }
    game::VehicleWorld& car() { return model().entity_at(car_)->vehicle; }

    std::uint64_t car_ = 0;
};

TEST_F(Seating, ThePlayerIsSeatedOnceTheVehicleIsSetUp) {
    car().set_up = false;
    EXPECT_EQ(seat(0), "ok");
    run_ms(2000);
    EXPECT_EQ(player().world.vehicle, 0u);
    car().set_up = true;
    mod.frame(16);
    EXPECT_EQ(player().world.vehicle, car_);
    EXPECT_EQ(car().occupants[0], player_address());
    EXPECT_EQ(new_lines(), Lines{});
    // Done: no further calls of the seat command.
    int commands = model().calls("seat_ped");
    run_ms(500);
    EXPECT_EQ(model().calls("seat_ped"), commands);
}

TEST_F(Seating, EachWayTheGameCanFailIsLoggedOnceAndEndsTheRequest) {
    struct Case {
        const char* name;
        std::function<void(game::VehicleWorld&)> game;
        int ms_before_line; // the line comes after this many ms, not before
        const char* line;
    };
    const Case cases[] = {
        {"never set up", [](game::VehicleWorld& v) { v.set_up = false; }, 5000,
         "vehicle never finished setup for seating"},
        {"seat refused", [](game::VehicleWorld& v) { v.refuse_seat = true; }, 5000,
         "the player can't be seated: the game refused the seat"},
        {"command ignored", [](game::VehicleWorld& v) { v.seat_command_ignored = true; }, 0,
         "the player can't be seated: the game's seat command did not seat them"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car() = game::VehicleWorld{};
        c.game(car());
        ASSERT_EQ(seat(0), "ok");
        if (c.ms_before_line) {
            run_ms(c.ms_before_line - 100);
            EXPECT_EQ(new_lines(), Lines{});
        }
        run_ms(300);
        EXPECT_EQ(new_lines(), Lines{c.line});
        run_ms(6000);
        EXPECT_EQ(new_lines(), Lines{});
        EXPECT_EQ(player().world.vehicle, 0u);
    }
}

TEST_F(Seating, ASeatJustTakenIsLeftAloneForASecondAndAHalf) {
    ASSERT_EQ(seat(0), "ok");
    mod.frame(16);
    ASSERT_EQ(player().world.vehicle, car_);
    // The same seat again at once: the game would accept (the player is in it), but it waits.
    int checks = model().calls("seat_accepts");
    ASSERT_EQ(seat(0), "ok");
    run_ms(1000);
    EXPECT_EQ(model().calls("seat_accepts"), checks);
    run_ms(600);
    EXPECT_EQ(model().calls("seat_accepts"), checks + 1);
}

TEST_F(Seating, ARequestWhoseVehicleIsGoneEndsSilently) {
    car().set_up = false;
    ASSERT_EQ(seat(0), "ok");
    game().replace_entity(game::EntityKind::vehicle, car_);
    run_ms(6000);
    EXPECT_EQ(new_lines(), Lines{});
    EXPECT_EQ(model().calls("seat_ped"), 0);
}

TEST_F(Seating, WithoutAPlayerTheRequestIsRefusedAtOnce) {
    game().set_player(0);
    EXPECT_EQ(seat(0), "not in game (no player yet)");
}

class DrawingAWeapon : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
    }
    std::string draw() {
        return run([&](WorldOps& w) { return w.draw_weapon(player_ref(), pistol); });
    }
};

TEST_F(DrawingAWeapon, AWeaponThatAppearsAfterFiveSecondsIsDrawn) {
    ASSERT_EQ(draw(), "ok");
    run_ms(5000);
    EXPECT_EQ(player().world.in_hand, 0u);
    player().world.weapons.insert(pistol);
    mod.frame(16);
    EXPECT_EQ(player().world.in_hand, pistol);
    EXPECT_EQ(new_lines(), Lines{"drawing weapon 0x1b06d571 (equip request)"});
}

TEST_F(DrawingAWeapon, OneThatNeverAppearsIsReportedOnceAfterSixSeconds) {
    ASSERT_EQ(draw(), "ok");
    run_ms(5900);
    EXPECT_EQ(new_lines(), Lines{});
    run_ms(200);
    EXPECT_EQ(new_lines(),
              Lines{"weapon 0x1b06d571 never appeared in the inventory; not drawing it"});
    player().world.weapons.insert(pistol);
    run_ms(1000);
    EXPECT_EQ(new_lines(), Lines{});
    EXPECT_EQ(player().world.in_hand, 0u);
}

TEST_F(DrawingAWeapon, ARefusedEquipFallsBackToTheScriptEquip) {
    player().world.weapons.insert(pistol);
    player().world.refuse_equip = true;
    ASSERT_EQ(draw(), "ok");
    mod.frame(16);
    EXPECT_EQ(player().world.drawn_by_script, pistol);
    EXPECT_EQ(new_lines(), Lines{"drawing weapon 0x1b06d571 (script request)"});
}

TEST_F(DrawingAWeapon, APedWithoutAnInventoryEndsTheRequest) {
    player().world.has_inventory = false;
    ASSERT_EQ(draw(), "ok");
    run_ms(100);
    player().world.has_inventory = true;
    player().world.weapons.insert(pistol);
    run_ms(7000);
    EXPECT_EQ(player().world.in_hand, 0u);
    EXPECT_EQ(new_lines(), Lines{});
}

class Teleporting : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
    }
    std::string teleport() {
        return run([&](WorldOps& w) { return w.teleport(player_ref(), 100.3f, -40.5f, 300.0f); });
    }
};

TEST_F(Teleporting, GroundThatLoadsAfterThreeSecondsIsLandedOnOneMetreAbove) {
    ASSERT_EQ(teleport(), "ok");
    run_ms(3000);
    EXPECT_EQ(player().world.position, (std::array<float, 3>{100.3f, -40.5f, 300.0f}));
    EXPECT_EQ(new_lines(), Lines{});
    model().world.ground.height = 12.5f;
    mod.frame(16);
    EXPECT_EQ(player().world.position, (std::array<float, 3>{100.3f, -40.5f, 13.5f}));
    EXPECT_EQ(new_lines(), Lines{"teleport: on the ground at (100.3, -40.5, 13.5)"});
    // The ground is searched from 50 m above the fallback height.
    EXPECT_EQ(model().world.ground.ground_queries.back(),
              (std::array<float, 3>{100.3f, -40.5f, 350.0f}));
}

TEST_F(Teleporting, GroundThatNeverLoadsLeavesThePedAtTheFallbackHeightWithOneLine) {
    ASSERT_EQ(teleport(), "ok");
    run_ms(4900);
    EXPECT_EQ(new_lines(), Lines{});
    run_ms(200);
    EXPECT_EQ(new_lines(),
              Lines{"teleport: the ground didn't load in time; staying at height 300.0"});
    model().world.ground.height = 12.5f;
    run_ms(1000);
    EXPECT_EQ(new_lines(), Lines{});
    EXPECT_EQ(player().world.placements.size(), 1u);
}

TEST_F(Teleporting, ATargetThatIsNotANumberIsRefused) {
    EXPECT_EQ(
        run([&](WorldOps& w) { return w.teleport(player_ref(), 1.0f, __builtin_nanf(""), 3.0f); }),
        "invalid argument: the target must be finite");
    run_ms(100);
    EXPECT_EQ(model().calls("place_ped"), 0);
}

// A game image that lacks one function: the request ends at its first step with one line
// naming it, and nothing else of the request is called.
TEST_F(WorldTest, ARequestWhoseGameFunctionIsMissingEndsWithOneLineNamingIt) {
    sim::game::ImageOptions options;
    options.world_exports_left_out = {"mirel_world_ground_height", "mirel_world_equip_weapon"};
    use_image(options);
    start();
    ASSERT_EQ(run([&](WorldOps& w) { return w.teleport(player_ref(), 1, 2, 3); }), "ok");
    ASSERT_EQ(run([&](WorldOps& w) { return w.draw_weapon(player_ref(), pistol); }), "ok");
    run_ms(7000);
    EXPECT_EQ(new_lines(),
              (Lines{"teleport: not supported in this build yet: the game's ground height isn't "
                     "available on this build",
                     "drawing a weapon: not supported in this build yet: the game's equip "
                     "request isn't available on this build"}));
    EXPECT_EQ(model().calls("place_ped"), 0);
    EXPECT_EQ(model().calls("ped_inventory"), 0);
}

} // namespace
} // namespace mirel::testing
