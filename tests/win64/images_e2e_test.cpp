// The image overlay in the real DLL: a mod's image reaches the stand-in movie store as
// root.mirel_images, a game without the store's entries gets its failure line, and unload
// takes the movie out of the game.
#include "e2e_fixture.h"

#include "game/image.h"

namespace e2e {
namespace {

using Images = DllTest;

std::unique_ptr<sim::ModCopy> start_images_mod(sim::game::GameImage& game, LoadMethod method) {
    auto mod = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(method, "mirel-images"));
    mod->connect();
    mod->set_game_base(game.base());
    host().set_time_ms(10000);
    mod->input_call(); // start-up
    return mod;
}

std::vector<std::string> texts_sent(const sim::game::MovieStore& store) {
    std::vector<std::string> texts;
    for (const auto* call : store.calls_to("mirel_images_0", "root.mirel_images"))
        texts.push_back(call->args.size() == 1 ? call->args[0].text : "<wrong argument count>");
    return texts;
}

TEST_P(Images, AModsImageIsDrawnByItsSceneAndLeavesWithTheModule) {
    sim::game::GameImage game;
    sim::game::MovieStore& store = game.model().movie_store;
    auto mod = start_images_mod(game, GetParam());
    for (int i = 0; i < 3; ++i) mod->frame(16);
    EXPECT_TRUE(store.movies().empty());

    ASSERT_EQ(mod->queue_action("place"), 0);
    for (int i = 0; i < 4; ++i) mod->frame(16);
    ASSERT_EQ(mod->queue_action("move"), 0);
    mod->frame(16);
    ASSERT_EQ(mod->queue_action("clear"), 0);
    mod->frame(16);
    mod->frame(16);
    EXPECT_EQ(texts_sent(store), (std::vector<std::string>{"logo\t40\t32.5\t256\t128",
                                                           "logo\t0.1\t600\t256\t128", ""}));
    const sim::game::Movie* movie = store.movie_named("mirel_images_0");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->scenes.at(0).depth, 256);
    std::uint32_t id = movie->id;

    EXPECT_EQ(mod->unload(), 0);
    EXPECT_TRUE(store.movies().empty());
    EXPECT_EQ(store.removed, std::vector<std::uint32_t>{id});
    EXPECT_TRUE(game.model().protocol_errors.empty());
}

TEST_P(Images, AGameWithoutTheMovieStoreSaysSoOnce) {
    sim::game::ImageOptions options;
    options.movie_store = false;
    sim::game::GameImage game(options);
    auto mod = start_images_mod(game, GetParam());
    ASSERT_EQ(mod->queue_action("place"), 0);
    for (int i = 0; i < 3; ++i) mod->frame(16);
    ASSERT_EQ(mod->queue_action("move"), 0);
    mod->frame(16);
    int failures = 0;
    for (const auto& line : log_messages())
        failures +=
            line == "images: can't be shown: the movie store isn't where this build keeps it";
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(game.model().movie_store.calls().empty());
    EXPECT_EQ(mod->unload(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dll, Images,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
