// What the world keeps up from tick to tick: invincibility, the ped flag and the weapon slot
// limit on whichever ped the player has, the streaming focus given back, and automatic model
// requests released when no spawn used them.
#include "world_fixture.h"

#include "game/world_functions.h"

namespace mirel::testing {
namespace {

namespace game = sim::game;
using Lines = std::vector<std::string>;

class Upkeep : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
    }
    bool all_zero(const game::Entity& ped) const {
        for (float v : ped.world.damage)
            if (v != 0) return false;
        return true;
    }
};

TEST_F(Upkeep, InvincibilityIsAppliedToEachNewPlayerPedAndReappliedWhenTheGameChangesIt) {
    for (int i = 0; i < game::damage_types; ++i) player().world.damage[i] = 1.0f + i;
    ASSERT_EQ(run([](WorldOps& w) { return w.set_invincible(true); }), "ok");
    mod.frame(16);
    EXPECT_TRUE(all_zero(player()));
    EXPECT_EQ(new_lines(), Lines{"invincibility applied to the new player ped"});

    // The game changes one value: put right within a second, with one line.
    player().world.damage[7] = 0.5f;
    run_ms(1100);
    EXPECT_TRUE(all_zero(player()));
    EXPECT_EQ(new_lines(), Lines{"invincibility re-applied (the game had changed it)"});
    run_ms(2000);
    EXPECT_EQ(new_lines(), Lines{});

    // A loaded save gives the player a new ped (new handle): applied again at once.
    game().load_save();
    player().world.damage[0] = 2.0f;
    mod.frame(16);
    EXPECT_TRUE(all_zero(player()));
    EXPECT_EQ(new_lines(), Lines{"invincibility applied to the new player ped"});
}

TEST_F(Upkeep, SwitchingInvincibilityOffGivesThePedTheValuesItHad) {
    for (int i = 0; i < game::damage_types; ++i) player().world.damage[i] = 1.0f + i;
    auto before = player().world.damage;
    ASSERT_EQ(run([](WorldOps& w) { return w.set_invincible(true); }), "ok");
    mod.frame(16);
    ASSERT_TRUE(all_zero(player()));
    ASSERT_EQ(run([](WorldOps& w) { return w.set_invincible(false); }), "ok");
    EXPECT_EQ(player().world.damage, before);
    // And it stays off: no more writes.
    player().world.damage[3] = 9.0f;
    run_ms(2000);
    EXPECT_EQ(player().world.damage[3], 9.0f);
}

TEST_F(Upkeep, ThePedFlagIsSetAndPutBackWhenTheGameClearsIt) {
    ASSERT_EQ(run([&](WorldOps& w) { return w.set_player_no_tiring(player_ref(), true); }), "ok");
    EXPECT_TRUE(player().flags[540]);
    player().flags[540] = false;
    run_ms(1100);
    EXPECT_TRUE(player().flags[540]);
    // Remembered off: the game's off stays.
    ASSERT_EQ(run([&](WorldOps& w) { return w.set_player_no_tiring(player_ref(), false); }), "ok");
    EXPECT_FALSE(player().flags[540]);
    run_ms(2000);
    EXPECT_FALSE(player().flags[540]);

    EntityRef before = player_ref();
    game().replace_entity(game::EntityKind::ped, player_address());
    EXPECT_EQ(run([&](WorldOps& w) { return w.set_player_no_tiring(before, true); }),
              "the entity no longer exists");
}

// The measured build has the flag's setter but no reader: a new ped (a load, a respawn) still
// gets the flag, once, as it does where the game's reader says it is off.
class PedFlagOnANewPed : public WorldTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PedFlagOnANewPed, IsSetOnceOnEveryNewPlayerPed) {
    game::ImageOptions options;
    if (!GetParam()) options.world_exports_left_out = {"mirel_world_ped_flag"};
    use_image(options);
    start();
    ASSERT_EQ(run([&](WorldOps& w) { return w.set_player_no_tiring(player_ref(), true); }), "ok");
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        game().load_save();
        ASSERT_FALSE(player().flags[540]);
        mod.frame(16);
        EXPECT_TRUE(player().flags[540]);
        // Set on that ped once, not again at every check.
        int sets = model().calls("set_ped_flag");
        run_ms(3000);
        EXPECT_EQ(model().calls("set_ped_flag"), sets);
    }
}

INSTANTIATE_TEST_SUITE_P(World, PedFlagOnANewPed, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithTheReader" : "SetterOnly";
                         });

TEST_F(Upkeep, TheWeaponSlotLimitIsLiftedOnEveryRecordThatLacksIt) {
    player().world.slot_unlimited = {false, true, false};
    ASSERT_EQ(run([](WorldOps& w) { return w.lift_weapon_slot_limit(true); }), "ok");
    mod.frame(16);
    EXPECT_EQ(player().world.slot_unlimited, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(new_lines(), Lines{"weapon slot limit lifted on the player ped"});
    // Nothing to lift: no line. A new record the game adds is lifted within a second.
    run_ms(1100);
    EXPECT_EQ(new_lines(), Lines{});
    player().world.slot_unlimited.push_back(false);
    int reads = model().calls("weapon_slot_count");
    mod.frame(16); // less than a second since the last look
    EXPECT_EQ(model().calls("weapon_slot_count"), reads);
    run_ms(1100);
    EXPECT_TRUE(player().world.slot_unlimited.back());
    EXPECT_EQ(new_lines(), Lines{"weapon slot limit lifted on the player ped"});
}

TEST_F(Upkeep, TheStreamingFocusIsGivenBackUnlessSomethingElseMovedIt) {
    std::uint64_t car = game().add_entity(game::EntityKind::vehicle);
    model().world.streaming_focus = 0x77;
    ASSERT_EQ(run([&](WorldOps& w) {
                  return w.set_streaming_focus(ref(car, EntityKind::Vehicle), 2000);
              }),
              "ok");
    EXPECT_EQ(model().world.streaming_focus, car);
    run_ms(1900);
    EXPECT_EQ(model().world.streaming_focus, car);
    run_ms(200);
    EXPECT_EQ(model().world.streaming_focus, 0x77u);
    EXPECT_EQ(new_lines(), Lines{"streaming focus given back"});

    ASSERT_EQ(run([&](WorldOps& w) {
                  return w.set_streaming_focus(ref(car, EntityKind::Vehicle), 2000);
              }),
              "ok");
    model().world.streaming_focus = 0x99; // the game's own move
    run_ms(3000);
    EXPECT_EQ(model().world.streaming_focus, 0x99u);
    EXPECT_EQ(new_lines(), Lines{});
}

// No tick comes after unload: what the world holds in the game goes back at once.
TEST_F(Upkeep, UnloadGivesBackTheStreamingFocusAndTheInvincibleValues) {
    std::uint64_t car = game().add_entity(game::EntityKind::vehicle);
    model().world.streaming_focus = 0x77;
    for (int i = 0; i < game::damage_types; ++i) player().world.damage[i] = 1.0f + i;
    auto before = player().world.damage;
    ASSERT_EQ(run([&](WorldOps& w) {
                  return w.set_streaming_focus(ref(car, EntityKind::Vehicle), 60000);
              }),
              "ok");
    ASSERT_EQ(run([](WorldOps& w) { return w.set_invincible(true); }), "ok");
    mod.frame(16);
    ASSERT_TRUE(all_zero(player()));
    new_lines();

    EXPECT_EQ(mod.unload(), 0);
    EXPECT_EQ(model().world.streaming_focus, 0x77u);
    EXPECT_EQ(player().world.damage, before);
    EXPECT_EQ(logged("streaming focus given back"), 1);
}

TEST_F(Upkeep, UnloadLeavesAFocusThatSomethingElseMovedAndANewPedsValues) {
    std::uint64_t car = game().add_entity(game::EntityKind::vehicle);
    ASSERT_EQ(run([&](WorldOps& w) {
                  return w.set_streaming_focus(ref(car, EntityKind::Vehicle), 60000);
              }),
              "ok");
    for (int i = 0; i < game::damage_types; ++i) player().world.damage[i] = 1.0f + i;
    ASSERT_EQ(run([](WorldOps& w) { return w.set_invincible(true); }), "ok");
    mod.frame(16);
    model().world.streaming_focus = 0x99; // the game's own move
    // A load gave the player a new ped that no tick has seen: the old ped's values are not
    // its own.
    game().load_save();
    player().world.damage[4] = 3.0f;
    auto fresh = player().world.damage;

    EXPECT_EQ(mod.unload(), 0);
    EXPECT_EQ(model().world.streaming_focus, 0x99u);
    EXPECT_EQ(player().world.damage, fresh);
    EXPECT_EQ(logged("streaming focus given back"), 0);
}

constexpr std::uint64_t bus_model = 0xD577C962ull, car_model = 0x2B26F456ull;

TEST_F(Upkeep, ModelRequestsNoSpawnUsedAreReleasedAfterAMinute) {
    model().world.model_requests.models = {{bus_model, true}, {car_model, true}};
    ASSERT_EQ(run([](WorldOps& w) { return w.request_model(bus_model); }), "ok");
    ASSERT_EQ(run([](WorldOps& w) {
                  Status status = w.request_model(car_model);
                  w.note_model_used(car_model);
                  return status;
              }),
              "ok");
    EXPECT_EQ(model().world.model_requests.held.size(), 2u);
    run_ms(59900);
    EXPECT_EQ(model().world.model_requests.released, std::vector<std::uint64_t>{});
    run_ms(200);
    EXPECT_EQ(model().world.model_requests.released, std::vector<std::uint64_t>{bus_model});
    EXPECT_EQ(new_lines(), Lines{"model 0x00000000d577c962: released the automatic request (no "
                                 "spawn used it)"});
    // The used one is kept until unload.
    run_ms(60000);
    EXPECT_EQ(model().world.model_requests.held.size(), 1u);
    mod.unload();
    EXPECT_EQ(model().world.model_requests.released,
              (std::vector<std::uint64_t>{bus_model, car_model}));
}

TEST_F(Upkeep, AModelStillStreamingMakesTheActionWaitAndAnUnknownOneFails) {
    model().world.model_requests.models = {{bus_model, false}};
    action_returns_status = true;
    EXPECT_EQ(run([](WorldOps& w) { return w.request_model(bus_model); }),
              "the model is still streaming in");
    EXPECT_EQ(new_lines(), Lines{"action `go`: waiting for a model to stream in"});
    run_ms(500);
    model().world.model_requests.models[bus_model] = true;
    mod.frame(16);
    Lines lines = new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("action `go` done after waiting ", 0), 0u) << lines[0];
    // Asked for again and again while it loaded, it was requested from the game once.
    EXPECT_EQ(model().calls("request_model"), 1);

    EXPECT_EQ(run([](WorldOps& w) { return w.request_model(0x1234); }),
              "the game has no such model");
}

TEST_F(Upkeep, SwitchesThatNeedAMissingGameFunctionAreUnsupported) {
    game::ImageOptions options;
    options.world_exports_left_out = {"mirel_world_set_damage_value",
                                      "mirel_world_weapon_slot_unlimited",
                                      "mirel_world_release_model"};
    use_image(options);
    start();
    EXPECT_EQ(run([](WorldOps& w) { return w.set_invincible(true); }),
              "not supported in this build yet: the game's damage-type setter isn't available on "
              "this build");
    EXPECT_EQ(run([](WorldOps& w) { return w.lift_weapon_slot_limit(true); }),
              "not supported in this build yet: the game's weapon slot flags aren't available on "
              "this build");
    EXPECT_EQ(run([](WorldOps& w) { return w.request_model(bus_model); }),
              "not supported in this build yet: the game's model release isn't available on "
              "this build");
    EXPECT_EQ(model().calls("damage_values") + model().calls("request_model"), 0);
}

// With nothing requested and nothing switched on the world asks the game nothing.
TEST_F(Upkeep, AnIdleWorldCallsNoGameFunction) {
    run_ms(5000);
    for (const game::WorldExport& e : game::world_exports()) {
        std::string name = e.name + std::string("mirel_world_").size();
        EXPECT_EQ(model().calls(name), 0) << name;
    }
    EXPECT_EQ(model().calls("script_handle"), 0);
}

} // namespace
} // namespace mirel::testing
