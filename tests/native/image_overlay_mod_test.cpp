// A mod's images through the whole runtime: placed by an action, drawn by the tick's image
// step, and the movie taken out of the game at unload.
#include "action_test_mod.h"

#include "game/image.h"

#include <memory>

namespace mirel::testing {
namespace {

class ImageOverlayModTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        game = std::make_unique<sim::game::GameImage>();
        mod.set_game_base(game->base());
    }
    void TearDown() override {
        for (const auto& e : game->model().protocol_errors) ADD_FAILURE() << e;
        ActionTest::TearDown();
        mod.set_game_base(0);
    }
    sim::game::MovieStore& store() { return game->model().movie_store; }

    std::unique_ptr<sim::game::GameImage> game;
};

TEST_F(ImageOverlayModTest, AnActionPlacesAnImageAndUnloadRemovesItsMovie) {
    set_up_with([](ModDefinition& m) {
        m.add_action("place",
                     [](ModContext& c) { return c.images().show("logo", 8, 16, 256, 128); });
        m.add_action("bad", [](ModContext& c) { return c.images().show("a\tb", 0, 0, 1, 1); });
    });
    mod.frame(); // start-up
    mod.frame();
    EXPECT_TRUE(store().movies().empty()) << "no image yet, no scene";
    ASSERT_EQ(mod.queue_action("place"), 0);
    for (int i = 0; i < 4; ++i) mod.frame();
    std::vector<const sim::game::MovieCall*> calls =
        store().calls_to("mirel_images_0", "root.mirel_images");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->args.at(0).text, "logo\t8\t16\t256\t128");
    ASSERT_EQ(mod.queue_action("bad"), 0);
    mod.frame();
    EXPECT_EQ(store().calls().size(), 1u);

    ASSERT_EQ(store().movies().size(), 1u);
    u32 id = store().movies().begin()->first;
    EXPECT_EQ(mod.unload(), 0);
    EXPECT_TRUE(store().movies().empty());
    EXPECT_EQ(store().removed, std::vector<std::uint32_t>{id});
}

} // namespace
} // namespace mirel::testing
