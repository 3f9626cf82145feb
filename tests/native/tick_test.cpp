// The tick: the order of its work steps as a mod sees them, and its own step: start hooks run
// once, on the first tick that finds a player.
#include "action_test_mod.h"
#include "module_fixture.h"
#include "test_menu.h"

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

// A mod with something due at every step of one tick that runs mod code. Each traced call also
// places an image named after itself, so the one overlay update of that tick must list them
// all, in the order they ran.
std::vector<std::string> g_trace;
bool g_tracing = false;

void trace(ModContext& context, const char* step) {
    if (!g_tracing) return;
    g_trace.push_back(step);
    (void)context.images().show(Str::from_cstr(step), 0, 0, 1, 1);
}

class TracingMenu : public MenuSource {
  public:
    Result<Page> build_root_page(ModContext&) override {
        return Page::make("Trace", button_rows({"a"}));
    }
    Status handle_event(ModContext&, PageStack&, const MenuEvent&) override { return {}; }
    void while_open(ModContext& context) override { trace(context, "while open"); }
};

void tracing_setup(ModDefinition& def) {
    def.on_start([](ModContext& c) -> Status {
        trace(c, "start hook");
        return {};
    });
    // Places the image that brings the overlay's scene in, and sets the timer up.
    def.add_action("arm", [](ModContext& c) -> Status {
        (void)c.timers().after(200, [](ModContext& t) -> Status {
            trace(t, "timer");
            return {};
        });
        return c.images().show("first", 0, 0, 1, 1);
    });
    // Waits for a model until the traced tick, which retries it.
    def.add_action("retry", [](ModContext& c) -> Status {
        trace(c, "retry");
        return g_tracing ? Status() : Status(Error::model_streaming());
    });
    def.add_action("act", [](ModContext& c) -> Status {
        trace(c, "action");
        return {};
    });
    EXPECT_TRUE(def.add_menu(make_box<TracingMenu>()));
}

class TickOrderTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        g_trace.clear();
        g_tracing = false;
        game = std::make_unique<sim::game::GameImage>();
        mod.set_game_base(game->base());
        set_up_with(tracing_setup);
    }
    void TearDown() override {
        ActionTest::TearDown();
        mod.set_game_base(0);
    }
    std::vector<const sim::game::MovieCall*> image_updates() const {
        return game->model().movie_store.calls_to("mirel_images_0", "root.mirel_images");
    }
    std::unique_ptr<sim::game::GameImage> game;
};

TEST_F(TickOrderTest, OneTickRunsItsStepsInOrder) {
    mod.input_call(); // start-up, with no player yet
    ASSERT_EQ(mod.queue_action("arm"), module::queued);
    ASSERT_EQ(mod.queue_action("retry"), module::queued);
    for (int i = 0; i < 4; ++i) mod.frame(16);
    ASSERT_EQ(image_updates().size(), 1u) << "the overlay's scene is not in yet";

    // The tick that finds the player first, past the timer's time, with the retry waiting,
    // an action and then the menu's own action queued.
    game->add_player();
    ASSERT_EQ(mod.queue_action("act"), module::queued);
    ASSERT_EQ(mod.queue_action("menu"), module::queued);
    g_tracing = true;
    mod.frame(200);
    EXPECT_EQ(g_trace,
              (std::vector<std::string>{"start hook", "timer", "retry", "action", "while open"}));
    std::vector<const sim::game::MovieCall*> updates = image_updates();
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1]->args.at(0).text, "first\t0\t0\t1\t1\n"
                                           "start hook\t0\t0\t1\t1\n"
                                           "timer\t0\t0\t1\t1\n"
                                           "retry\t0\t0\t1\t1\n"
                                           "action\t0\t0\t1\t1\n"
                                           "while open\t0\t0\t1\t1");
}

} // namespace
} // namespace mirel::testing
