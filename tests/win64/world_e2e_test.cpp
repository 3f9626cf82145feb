// The world operations on the real DLL: a probe answered in the same tick and a teleport that
// waits for the ground, through the functions the stand-in game image exports by name; on an
// image without those exports both fail with the text naming what is missing.
#include "e2e_fixture.h"
#include "game/image.h"

namespace e2e {
namespace {

namespace game = sim::game;

class World : public DllTest {
  protected:
    game::GameImage& start(const game::ImageOptions& options = {}) {
        image_ = std::make_unique<game::GameImage>(options);
        game::GameImage& image = *image_;
        world_ = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-world"));
        world_->connect();
        world_->set_game_base(image.base());
        player_ = image.add_player();
        host().set_time_ms(20000);
        world_->input_call(); // start-up
        world_->frame(16);
        return image;
    }
    void run_ms(int ms) {
        for (int t = 0; t < ms; t += 50) world_->frame(50);
    }
    void TearDown() override {
        if (world_) {
            EXPECT_EQ(world_->unload(), 0);
        }
    }

    // Destroyed after the mod has unloaded.
    std::unique_ptr<game::GameImage> image_;
    std::unique_ptr<sim::ModCopy> world_;
    std::uint64_t player_ = 0;
};

TEST_P(World, AProbeAndATeleportThroughTheGamesExports) {
    game::GameImage& image = start();
    ASSERT_EQ(world_->queue_action("probe"), 0);
    world_->frame(16);
    EXPECT_TRUE(contains(log_messages(), "world: probe hit at (1.0, 2.0, 3.0)"));
    EXPECT_EQ(image.model().world.shape_tests.started.at(0).flags, 19u);

    ASSERT_EQ(world_->queue_action("teleport"), 0);
    run_ms(3000);
    EXPECT_FALSE(contains(log_messages(), "teleport: on the ground"));
    image.model().world.ground.height = 12.5f;
    world_->frame(16);
    EXPECT_TRUE(contains(log_messages(), "teleport: on the ground at (100.0, 200.0, 13.5)"));
    for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
}

TEST_P(World, ALongSessionKeepsProbing) {
    start();
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(world_->queue_action("probe"), 0);
        world_->frame(16);
    }
    int hits = 0;
    for (const std::string& line : log_messages())
        hits += line == "world: probe hit at (1.0, 2.0, 3.0)";
    EXPECT_EQ(hits, 10);
}

TEST_P(World, UnloadGivesBackTheStreamingFocusAndTheInvincibleValues) {
    game::GameImage& image = start();
    game::Entity& player = *image.model().entity_at(player_);
    for (int i = 0; i < game::damage_types; ++i) player.world.damage[i] = 2.0f + i;
    auto own = player.world.damage;
    ASSERT_EQ(world_->queue_action("hold"), 0);
    run_ms(200);
    ASSERT_EQ(image.model().world.streaming_focus, player.address);
    ASSERT_EQ(player.world.damage[5], 0.0f);

    EXPECT_EQ(world_->unload(), 0);
    world_.reset();
    EXPECT_EQ(image.model().world.streaming_focus, 0u);
    EXPECT_EQ(player.world.damage, own);
    EXPECT_TRUE(contains(log_messages(), "streaming focus given back"));
}

TEST_P(World, WithoutTheExportsTheOperationsSayWhatIsMissing) {
    game::ImageOptions options;
    options.world_exports = false;
    start(options);
    ASSERT_EQ(world_->queue_action("probe"), 0);
    ASSERT_EQ(world_->queue_action("teleport"), 0);
    run_ms(200);
    auto lines = log_messages();
    EXPECT_TRUE(contains(lines, "action `probe` failed: not supported in this build yet: the "
                                "game's shape test isn't available on this build"));
    EXPECT_TRUE(contains(lines, "teleport: not supported in this build yet: the game's ped "
                                "placement isn't available on this build"));
}

INSTANTIATE_TEST_SUITE_P(Dll, World,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
