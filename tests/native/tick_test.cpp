// The tick's own step: start hooks run once, on the first tick that finds a player.
#include "module_fixture.h"

#include "game/image.h"
#include "log/log.h"
#include "runtime/runtime.h"

namespace mirel::testing {
namespace {

int g_first_hook_runs = 0;
int g_second_hook_runs = 0;
int g_hooks_destroyed = 0;

// Counts its own destruction, to show when the runtime lets go of a hook.
struct DestructionCounter {
    bool armed = true;
    DestructionCounter() = default;
    DestructionCounter(DestructionCounter&& other) noexcept : armed(other.armed) {
        other.armed = false;
    }
    ~DestructionCounter() {
        if (armed) ++g_hooks_destroyed;
    }
};

void hooked_setup(ModDefinition& mod) {
    mod.on_start([counter = DestructionCounter()](ModContext&) -> Status {
        ++g_first_hook_runs;
        return Error::not_ready();
    });
    mod.on_start([counter = DestructionCounter()](ModContext&) -> Status {
        ++g_second_hook_runs;
        return {};
    });
}
constexpr ModEntry hooked_mod = {"hooked", "1.0", &hooked_setup};

class TickTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &hooked_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_first_hook_runs = g_second_hook_runs = g_hooks_destroyed = 0;
        game = std::make_unique<sim::game::GameImage>();
        mod.set_game_base(game->base());
    }
    void TearDown() override {
        module::recreate_state_for_tests(nullptr);
        ModuleTest::TearDown();
    }
    std::unique_ptr<sim::game::GameImage> game;
};

TEST_F(TickTest, StartHooksRunOnceOnTheFirstTickWithAPlayer) {
    mod.input_call();                        // start-up
    for (int i = 0; i < 5; ++i) mod.frame(); // loading screen: no player
    EXPECT_EQ(g_first_hook_runs, 0);
    std::uint64_t ped = game->add_player();
    mod.frame();
    EXPECT_EQ(g_first_hook_runs, 1);
    EXPECT_EQ(g_second_hook_runs, 1); // a failing hook does not stop the next
    EXPECT_EQ(g_hooks_destroyed, 2);
    // A load or respawn later does not run them again.
    game->set_player(0);
    mod.frame();
    game->set_player(ped);
    mod.frame();
    EXPECT_EQ(g_first_hook_runs, 1);
    int failures = 0;
    for (const auto& line : log_messages()) failures += line == "start hook failed: not ready yet";
    EXPECT_EQ(failures, 1);
}

TEST_F(TickTest, OnAnotherBuildThePlayerIsNeverSeen) {
    mod.set_build_stamp(0x0BADF00D);
    mod.input_call();
    game->add_player();
    mod.frame();
    mod.frame();
    EXPECT_EQ(g_first_hook_runs, 0);
    int refusals = 0;
    for (const auto& line : log_messages())
        refusals += line.rfind("game: build 0x0badf00d", 0) == 0;
    EXPECT_EQ(refusals, 1);
}

} // namespace
} // namespace mirel::testing
