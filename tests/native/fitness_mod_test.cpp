// The durvik mod as the runtime runs it against the stand-in game: choices read from the
// store at the first tick with a player, the 200 ms tick putting them back, the actions with
// their notifications and stored choices, and the restores at unload.
#include "module_fixture.h"

#include "engine/game_functions.h"
#include "game/image.h"

#include <cstring>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

namespace game = sim::game;

class FitnessModTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        mod.set_game_base(image.base());
    }
    void TearDown() override {
        for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }

    std::string store_path() const { return game_path("mods/mirel-durvik/store.txt"); }
    void write_store(const std::string& entries) {
        sim::make_directory(game_path("mods"));
        sim::make_directory(game_path("mods/mirel-durvik"));
        sim::write_text_file(store_path(), "# Mirel store 1\n" + entries);
    }
    std::string store_text() const { return sim::read_text_file(store_path()); }
    int logged(const std::string& text) const {
        int n = 0;
        for (const auto& line : log_messages()) n += line.find(text) != std::string::npos;
        return n;
    }
    game::Entity& player() {
        u64 p = 0;
        std::memcpy(&p, image.at(game::layout::player_pointer), 8);
        return *image.model().entity_at(p);
    }
    void run_ms(int ms) {
        for (int t = 0; t < ms; t += 50) mod.frame(50);
    }

    game::GameImage image;
};

TEST_F(FitnessModTest, StoredChoicesArePutBackOnTheFirstTickWithAPlayerAndAfterALoad) {
    write_store("durvik.strength\t70\ndurvik.chosen\t1\ndurvik.infinite_stamina\ttrue\n");
    mod.input_call();
    run_ms(500);
    EXPECT_EQ(logged("durvik v0.2.10 ready"), 0); // no player yet
    image.add_player();
    mod.frame(50);
    EXPECT_EQ(logged("durvik v0.2.10 ready"), 1);
    run_ms(250);
    EXPECT_EQ(logged("durvik: save loaded: putting your values back (stats 0x001)"), 1);
    EXPECT_EQ(player().rank[32], 70);
    EXPECT_EQ(player().rank[29], 0); // muscle follows strength but was not chosen
    EXPECT_TRUE(player().flags[stamina_ped_flag]);

    image.load_save();
    EXPECT_EQ(player().rank[32], 0);
    run_ms(250);
    EXPECT_EQ(logged("putting your values back (stats 0x001)"), 2);
    EXPECT_EQ(player().rank[32], 70);

    player().lung_capacity = 1000.0f;
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_FALSE(player().flags[stamina_ped_flag]);
    EXPECT_EQ(player().stamina_drain, 1.0f);
    EXPECT_EQ(player().stamina_recharge, 1.0f);
    EXPECT_EQ(player().lung_capacity, 30.0f);
}

// The game can't be asked for the time under water, so nothing tells the put-back whether a
// chosen Lung Capacity is there: each pass writes it once.
class ChosenLungCapacityTest : public FitnessModTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ChosenLungCapacityTest, IsWhatTheGameHoldsAfterTheStartAndAfterALoad) {
    const bool lock = GetParam();
    write_store(std::string("durvik.lung\t50\ndurvik.chosen\t16\ndurvik.lock_stats\t") +
                (lock ? "true" : "false") + "\n");
    image.add_player();
    mod.input_call();
    run_ms(300);
    EXPECT_EQ(player().lung_capacity, 160.0f); // 10 s and 3 s for each percent
    EXPECT_EQ(logged("durvik: Lung Capacity 50% held by the game (try 1)"), 1);
    // Once by the pass, not again on every tick.
    const int writes = image.model().calls("lung_capacity_set");
    run_ms(2000);
    EXPECT_EQ(image.model().calls("lung_capacity_set"), writes);

    image.load_save();
    ASSERT_EQ(player().lung_capacity, 30.0f);
    run_ms(250);
    EXPECT_EQ(player().lung_capacity, 160.0f);
    EXPECT_EQ(logged("durvik: Lung Capacity 50% held by the game (try 1)"), 2);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutTheLock, ChosenLungCapacityTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "LockOn" : "LockOff");
                         });

TEST_F(FitnessModTest, TheActionsChangeTheGameAndNotify) {
    write_store("");
    image.add_player();
    mod.input_call();
    run_ms(300);
    ASSERT_EQ(mod.queue_action("max_all_fitness_stats"), module::queued);
    mod.frame(50);
    EXPECT_EQ(player().rank[32], 100);
    EXPECT_EQ(player().rank[29], 100);
    EXPECT_EQ(player().rank[14], 0); // the weight stays the game's
    // The choices reach the store file a quiet second later.
    run_ms(1100);
    EXPECT_NE(store_text().find("durvik.strength\t100\n"), std::string::npos) << store_text();
    ASSERT_EQ(mod.queue_action("toggle_infinite_focus"), module::queued);
    mod.frame(50);
    ASSERT_EQ(mod.queue_action("toggle_infinite_focus"), module::queued);
    mod.frame(50);
    EXPECT_EQ(image.model().notifications,
              (std::vector<std::string>{"All Fitness Stats & Focus maxed to 100%!",
                                        "Infinite Focus / Special Ability: ON",
                                        "Infinite Focus / Special Ability: OFF"}));
}

} // namespace
} // namespace mirel::testing
