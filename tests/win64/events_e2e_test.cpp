// Game events on the real DLL: a mod sees a drive (entered, switched seat, left), a waypoint
// reached, its zone entered and left and a vehicle appearing and going, and the game's
// language is switched; on an image without the functions the events read, one line says so.
#include "e2e_fixture.h"
#include "game/image.h"

namespace e2e {
namespace {

namespace game = sim::game;

class Events : public DllTest {
  protected:
    game::GameImage& start(const game::ImageOptions& options = {}, const std::string& config = "") {
        image_ = std::make_unique<game::GameImage>(options);
        game::GameImage& image = *image_;
        mod_ = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-events"));
        mod_->connect();
        mod_->set_game_base(image.base());
        if (!config.empty()) mod_->set_host_config(config);
        player_ = image.add_player();
        ped().world.position = {500, 500, 0};
        host().set_time_ms(20000);
        mod_->input_call(); // start-up
        run_ms(300);
        return image;
    }
    game::Entity& ped() { return *image_->model().entity_at(player_); }
    void run_ms(int ms) {
        for (int t = 0; t < ms; t += 50) mod_->frame(50);
    }
    std::vector<std::string> event_lines() {
        std::vector<std::string> out;
        for (const std::string& line : log_messages())
            if (line.rfind("told: ", 0) == 0) out.push_back(line);
        return out;
    }
    void TearDown() override {
        if (mod_) {
            EXPECT_EQ(mod_->unload(), 0);
        }
        if (image_)
            for (const auto& e : image_->model().protocol_errors) ADD_FAILURE() << e;
    }

    std::unique_ptr<game::GameImage> image_;
    std::unique_ptr<sim::ModCopy> mod_;
    std::uint64_t player_ = 0;
};

TEST_P(Events, ADriveAWaypointAZoneAndTheGamesLanguage) {
    game::GameImage& image = start({}, "[mirel]\ngame_language = \"French\"\n");
    std::uint64_t car = image.add_entity(game::EntityKind::vehicle);
    std::string at = std::to_string(car);
    run_ms(300);
    auto& seats = image.model().entity_at(car)->vehicle.occupants;
    seats[-1] = player_, ped().world.vehicle = car;
    run_ms(150);
    seats.erase(-1), seats[2] = player_;
    run_ms(150);
    seats.clear(), ped().world.vehicle = 0;
    run_ms(150);
    auto& player = image.model().world.player;
    player.waypoint = true, player.waypoint_x = 20, player.waypoint_y = 0;
    run_ms(150);
    ped().world.position = {5, 0, 0};
    run_ms(150);
    ped().world.position = {500, 500, 0};
    run_ms(150);
    image.remove_entity(game::EntityKind::vehicle, car);
    run_ms(300);

    EXPECT_EQ(event_lines(), (std::vector<std::string>{
                                 "told: vehicle created at " + at,
                                 "told: entered_vehicle 0,0 vehicle " + at,
                                 "told: switched_seat 0,0 1,2",
                                 "told: left_vehicle 1,2",
                                 "told: waypoint_set 20.0 0.0",
                                 "told: waypoint_reached 20.0 0.0",
                                 "told: zone_entered yard",
                                 "told: zone_left yard",
                                 "told: vehicle removed at " + at + " model 5049825",
                             }));
    auto lines = log_messages();
    EXPECT_TRUE(contains(lines, "language: switching to french (fr)"));
    EXPECT_TRUE(contains(lines, "language: the game runs in french (fr)"));
    EXPECT_EQ(image.model().world.languages.applied, (std::vector<std::uint32_t>{2}));
}

TEST_P(Events, WithoutTheGamesFunctionsEachSaysSo) {
    game::ImageOptions options;
    options.event_exports = false;
    options.language_exports = false;
    game::GameImage& image = start(options, "[mirel]\ngame_language = \"French\"\n");
    image.add_entity(game::EntityKind::vehicle);
    image.model().world.player.wanted_level = 2;
    run_ms(61000);
    EXPECT_TRUE(event_lines().empty());
    auto lines = log_messages();
    EXPECT_TRUE(contains(lines, "events: the game doesn't offer the model record of an entity "
                                "(`mirel_events_model_identity`); game events and entity "
                                "changes stay off"));
    EXPECT_TRUE(contains(lines, "language: game code differs from the measured build; language "
                                "switching stays off"));
    EXPECT_TRUE(contains(lines, "language: the game's language table did not show up (another "
                                "game build?); `mirel.game_language` ignored"));
}

INSTANTIATE_TEST_SUITE_P(Dll, Events,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
