// Game events through the running module against the stand-in game: the 100 ms sample and its
// baseline, what the mod's handlers are told and in which order, failures, zones added and
// removed by the mod, the entity watch, and a game that doesn't offer what the events read.
#include "event_lines.h"
#include "game/image.h"
#include "module_fixture.h"

#include "mirel/mod.h"

#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using sim::game::GameImage;
using sim::game::ImageOptions;

std::vector<std::string> g_told;
bool g_first_handler_fails = false;

std::string text_of(Str s) {
    return std::string(s.data(), s.size());
}

void events_setup(ModDefinition& mod) {
    mod.on_game_event([](ModContext&, const GameEvent& e) -> Status {
        if (g_first_handler_fails) return Error::refused("not now");
        g_told.push_back(line(e));
        return {};
    });
    mod.on_game_event([](ModContext&, const GameEvent& e) -> Status {
        if (g_first_handler_fails) g_told.push_back("second " + text_of(game_event_name(e.kind)));
        return {};
    });
    mod.on_entity_created(EntityKind::Vehicle, [](ModContext&, const GameEntity& e) -> Status {
        g_told.push_back("created " + hex(e.address));
        return {};
    });
    mod.on_entity_removed(
        EntityKind::Vehicle, [](ModContext&, const GameEntity& e, u64 model) -> Status {
            g_told.push_back("removed " + hex(e.address) + " model " + hex(model));
            if (g_first_handler_fails) return Error::entity_gone();
            return {};
        });
    mod.on_start([](ModContext& ctx) -> Status {
        MIREL_TRY(ctx.zones().add("yard", Zone::circle(0, 0, 10)));
        return ctx.zones().add("pond", Zone::sphere(100, 0, 0, 5));
    });
    mod.add_action("drop_yard", [](ModContext& ctx) { return ctx.zones().remove("yard"); });
}
constexpr ModEntry events_mod = {"events-mod", "1.0", &events_setup};

class GameEventsRuntimeTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &events_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_told.clear();
        g_first_handler_fails = false;
    }
    void TearDown() override {
        for (const auto& e : image_->model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }

    // Starts the mod with a player far from every zone and takes the baseline.
    void start(const ImageOptions& options = {}) {
        image_ = std::make_unique<GameImage>(options);
        mod.set_game_base(image_->base());
        player_ = image_->add_player();
        ped().world.position = {500, 500, 0};
        host().set_time_ms(10000);
        mod.input_call();
        frames(200);
    }
    // Frames of 50 ms; what the mod was told meanwhile.
    std::vector<std::string> frames(int ms) {
        g_told.clear();
        for (int t = 0; t < ms; t += 50) mod.frame(50);
        return g_told;
    }
    sim::game::Entity& ped() { return *image_->model().entity_at(player_); }
    sim::game::Entity& entity(std::uint64_t address) { return *image_->model().entity_at(address); }
    void seat(std::uint64_t vehicle, int seat) {
        for (auto& [address, e] : occupied_) entity(address).vehicle.occupants.erase(e);
        occupied_.clear();
        ped().world.vehicle = vehicle;
        if (vehicle) {
            entity(vehicle).vehicle.occupants[seat] = player_;
            occupied_.push_back({vehicle, seat});
        }
    }
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& l : log_messages()) n += l.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<GameImage> image_;
    std::uint64_t player_ = 0;
    std::vector<std::pair<std::uint64_t, int>> occupied_;
};

TEST_F(GameEventsRuntimeTest, AModIsToldOfADriveAWaypointAndItsZones) {
    start();
    std::uint64_t car = image_->add_entity(sim::game::EntityKind::vehicle);
    EXPECT_EQ(frames(300), (std::vector<std::string>{"created " + hex(car)}));

    seat(car, -1);
    EXPECT_EQ(frames(100), (std::vector<std::string>{"entered_vehicle 0,0 vehicle " + hex(car)}));
    seat(car, 1);
    EXPECT_EQ(frames(100), (std::vector<std::string>{"switched_seat 0,0 1,1 vehicle " + hex(car)}));
    seat(0, 0);
    EXPECT_EQ(frames(100), (std::vector<std::string>{"left_vehicle 1,1"}));

    auto& player = image_->model().world.player;
    player.waypoint = true, player.waypoint_x = 120, player.waypoint_y = 0;
    EXPECT_EQ(frames(100), (std::vector<std::string>{"waypoint_set 120 0"}));
    ped().world.position = {100, 0, 0};
    EXPECT_EQ(frames(100),
              (std::vector<std::string>{"waypoint_reached 120 0", "zone_entered pond"}))
        << "zones come after the player's own changes";
    player.waypoint = false;
    ped().world.position = {0, 0, 0};
    EXPECT_EQ(frames(100), (std::vector<std::string>{"waypoint_cleared", "zone_entered yard",
                                                     "zone_left pond"}));

    EXPECT_EQ(mod.queue_action("drop_yard"), module::queued);
    frames(50);
    ped().world.position = {500, 500, 0};
    EXPECT_EQ(frames(200), (std::vector<std::string>{})) << "a dropped zone is left silently";
}

TEST_F(GameEventsRuntimeTest, ThePlayerIsLookedAtEvery100msOnly) {
    start();
    // Short frames until one asks the game: a look at the player was due then.
    long calls = image_->model().total_calls();
    for (int i = 0; i < 20 && image_->model().total_calls() == calls; ++i) mod.frame(10);
    calls = image_->model().total_calls();
    mod.frame(20);
    mod.frame(20);
    EXPECT_EQ(image_->model().total_calls(), calls) << "between samples the game is not asked";
    ped().world.state = 5;
    mod.frame(20);
    EXPECT_TRUE(g_told.empty());
    EXPECT_EQ(frames(100), (std::vector<std::string>{"player_died"}));
    ped().world.state = 0;
    EXPECT_EQ(frames(100), (std::vector<std::string>{"player_spawned ped " + hex(player_) +
                                                     " handle " + hex(ped().handle.words[0])}));
}

TEST_F(GameEventsRuntimeTest, TheFirstLookIsABaseline) {
    ImageOptions options;
    image_ = std::make_unique<GameImage>(options);
    mod.set_game_base(image_->base());
    player_ = image_->add_player();
    ped().world.position = {0, 0, 0}; // inside the yard from the start
    ped().world.in_hand = 0x1B06D571;
    image_->model().world.player.wanted_level = 2;
    std::uint64_t parked = image_->add_entity(sim::game::EntityKind::vehicle);
    host().set_time_ms(10000);
    mod.input_call();
    g_told.clear();
    mod.frame(16);
    EXPECT_TRUE(g_told.empty()) << "neither the pistol, the wanted level nor the parked car";
    // The zone was added by the start hook in that first frame: its entry is news.
    EXPECT_EQ(frames(300), (std::vector<std::string>{"zone_entered yard"}));
    image_->remove_entity(sim::game::EntityKind::vehicle, parked);
    EXPECT_EQ(frames(300), (std::vector<std::string>{"removed " + hex(parked) + " model 4D0DE1"}));
}

TEST_F(GameEventsRuntimeTest, AnotherEntityInTheSameRecordIsRemovedAndCreated) {
    start();
    std::uint64_t car = image_->add_entity(sim::game::EntityKind::vehicle);
    std::uint64_t van = image_->add_entity(sim::game::EntityKind::vehicle);
    EXPECT_EQ(frames(300),
              (std::vector<std::string>{"created " + hex(car), "created " + hex(van)}));
    EXPECT_TRUE(frames(500).empty()) << "the same entities are no news";
    image_->replace_entity(sim::game::EntityKind::vehicle, car);
    EXPECT_EQ(frames(300), (std::vector<std::string>{"created " + hex(car),
                                                     "removed " + hex(car) + " model 4D0DE1"}));
}

TEST_F(GameEventsRuntimeTest, AFailingHandlerIsLoggedAndTheRestStillRun) {
    start();
    std::uint64_t car = image_->add_entity(sim::game::EntityKind::vehicle);
    frames(300);
    g_first_handler_fails = true;
    image_->model().world.player.wanted_level = 9;
    ped().world.in_hand = 0x1B06D571;
    image_->remove_entity(sim::game::EntityKind::vehicle, car);
    EXPECT_EQ(frames(300),
              (std::vector<std::string>{"second weapon_changed", "second wanted_level_changed",
                                        "removed " + hex(car) + " model 4D0DE1"}));
    EXPECT_EQ(logged("game event `weapon_changed` handler failed: the game refused: not now"), 1);
    EXPECT_EQ(logged("game event `wanted_level_changed` handler failed: the game refused: not now"),
              1);
    EXPECT_EQ(logged("entity removed handler failed: the entity no longer exists"), 1);
}

TEST_F(GameEventsRuntimeTest, WithoutTheGamesFunctionsOneLineAndNoHandlerRuns) {
    ImageOptions options;
    options.event_exports_left_out = {"mirel_events_waypoint"};
    start(options);
    image_->add_entity(sim::game::EntityKind::vehicle);
    image_->model().world.player.wanted_level = 3;
    EXPECT_TRUE(frames(1000).empty());
    EXPECT_EQ(
        logged("events: the game doesn't offer the waypoint record (`mirel_events_waypoint`); "
               "game events and entity changes stay off"),
        1);
}

} // namespace
} // namespace mirel::testing
