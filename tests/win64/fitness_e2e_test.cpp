// durvik on the real DLL against the stand-in game: the start hook on the first tick with a
// player, Max All queued by name changing the game's values and the store, a loaded save given
// the chosen values back, and the restores at unload.
#include "e2e_fixture.h"
#include "game/image.h"

#include <cstring>

namespace e2e {
namespace {

namespace game = sim::game;

constexpr std::int32_t queued = 0;
constexpr std::uint32_t strength = 32, muscle = 29; // the stand-in's character ranks
constexpr std::uint32_t stamina_flag = 540;

class Fitness : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        mod->set_game_base(image.base());
    }
    void TearDown() override {
        for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
    }
    game::Entity& player() {
        std::uint64_t p = 0;
        std::memcpy(&p, image.at(game::layout::player_pointer), 8);
        return *image.model().entity_at(p);
    }
    void run_ms(int ms) {
        for (int t = 0; t < ms; t += 50) mod->frame(50);
    }
    std::string store_text() const {
        return sim::read_text_file(host().game_dir() + "mods\\mirel-durvik\\store.txt");
    }

    game::GameImage image;
};

TEST_P(Fitness, MaxAllTheStoreALoadedSaveAndTheRestoresAtUnload) {
    mod->input_call(); // start-up
    run_ms(200);
    EXPECT_FALSE(contains(log_messages(), "durvik v0.2.10 ready")); // no player yet
    image.add_player();
    mod->frame(50);
    EXPECT_TRUE(contains(log_messages(), "durvik v0.2.10 ready"));

    ASSERT_EQ(mod->queue_action("max_all_fitness_stats"), queued);
    mod->frame(50);
    EXPECT_EQ(player().rank[strength], 100);
    EXPECT_EQ(player().rank[muscle], 100);
    EXPECT_EQ(image.model().notifications,
              std::vector<std::string>{"All Fitness Stats & Focus maxed to 100%!"});
    run_ms(1100); // a quiet second: the choices reach the store
    EXPECT_NE(store_text().find("durvik.strength\t100\n"), std::string::npos) << store_text();

    // A loaded save: a new player handle with the game's own values, put back within 3 s.
    image.load_save();
    EXPECT_EQ(player().rank[strength], 0);
    run_ms(3200);
    EXPECT_EQ(player().rank[strength], 100);

    ASSERT_EQ(mod->queue_action("toggle_infinite_focus"), queued);
    mod->frame(50);
    player().lung_capacity = 1000.0f;
    player().flags[stamina_flag] = true;
    EXPECT_EQ(mod->unload(), 0);
    EXPECT_FALSE(player().flags[stamina_flag]);
    EXPECT_EQ(player().stamina_drain, 1.0f);
    EXPECT_EQ(player().stamina_recharge, 1.0f);
    EXPECT_EQ(player().lung_capacity, 30.0f);
    // The toggle was stored at unload, younger than a second as it was.
    EXPECT_NE(store_text().find("durvik.infinite_focus\ttrue\n"), std::string::npos)
        << store_text();
}

// Choices stored by an earlier run: the lock and infinite stamina on, Strength at 70.
TEST_P(Fitness, TheLockUndoesTrainingAndInfiniteStaminaHoldsTheStamina) {
    sim::make_directory(host().game_dir() + "mods");
    sim::make_directory(host().game_dir() + "mods\\mirel-durvik");
    sim::write_text_file(host().game_dir() + "mods\\mirel-durvik\\store.txt",
                         "durvik.strength\t70\ndurvik.lock_stats\ttrue\n"
                         "durvik.infinite_stamina\ttrue\n");
    mod->input_call(); // start-up
    image.add_player();
    player().stamina = 40.0f;
    run_ms(400);
    const std::int32_t chosen = player().rank[strength];
    EXPECT_GT(chosen, 0);
    EXPECT_LT(chosen, 100);
    EXPECT_TRUE(player().flags[stamina_flag]);
    EXPECT_EQ(player().stamina_drain, 0.0f);
    EXPECT_EQ(player().stamina_recharge, 10.0f);
    EXPECT_EQ(player().stamina, 100.0f);

    // Training behind the mod's back: the lock puts the value back within 3 s.
    player().rank[strength] = chosen + 5;
    run_ms(3100);
    EXPECT_EQ(player().rank[strength], chosen);

    EXPECT_EQ(mod->unload(), 0);
    EXPECT_FALSE(player().flags[stamina_flag]);
    EXPECT_EQ(player().stamina_drain, 1.0f);
    EXPECT_EQ(player().stamina_recharge, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Dll, Fitness,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
