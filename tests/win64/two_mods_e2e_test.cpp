// Two different mods, each built by its own CMake line, in one game: each starts as its own
// copy with its own log, actions and queue.
#include "e2e_fixture.h"
#include "game/image.h"

namespace e2e {
namespace {

using TwoMods = DllTest;

constexpr std::int32_t queued = 0, no_such_action = -1;

TEST_P(TwoMods, EachModKeepsItsOwnNameLogAndActions) {
    // The whole stand-in game: durvik's start hook reads the player pointer, and the game's
    // folder imports make the mods folder for the two logs.
    sim::game::GameImage game;
    sim::ModCopy wave(host(), load_fresh_copy(GetParam(), "mirel-wave"));
    std::uint16_t index = 0;
    for (sim::ModCopy* copy : {mod.get(), &wave}) {
        copy->connect(index++, 2);
        copy->set_game_base(game.base());
        copy->input_call();
    }
    EXPECT_EQ(wave.queue_action("wave"), queued);
    EXPECT_EQ(mod->queue_action("wave"), no_such_action);
    host().set_time_ms(5000);
    wave.frame(0);
    mod->frame(0);

    auto durvik_lines = log_messages("mods\\mirel-durvik.log");
    auto wave_lines = log_messages("mods\\mirel-wave.log");
    ASSERT_FALSE(wave_lines.empty());
    EXPECT_EQ(wave_lines[0].rfind("Mirel 0.2.26-beta.4 running mirel-wave 1.0 (mod 2 of 2)", 0), 0u)
        << wave_lines[0];
    EXPECT_TRUE(contains(wave_lines, "mod: mirel-wave 1.0"));
    EXPECT_TRUE(contains(wave_lines, "wave: at 5000 ms"));
    EXPECT_TRUE(contains(durvik_lines, "mod: mirel-durvik 0.2.11"));
    EXPECT_FALSE(contains(durvik_lines, "wave:"));
    EXPECT_EQ(wave.unload(), 0);
    EXPECT_EQ(mod->unload(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dll, TwoMods,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
