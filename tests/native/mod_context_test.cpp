// What a mod's handlers see of the runtime: the tick time, its name, its own settings, and
// queueing its own actions.
#include "module_fixture.h"
#include "test_menu.h"

#include "mirel/mod.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

struct Seen {
    std::vector<std::uint64_t> times;
    std::string name;
    std::vector<std::string> settings;
    std::vector<int> queue_results; // 0 ok, else the error kind
    int echoes = 0;
};
Seen g_seen;

std::string shown(Optional<Str> value) {
    return value ? std::string(value.value().data(), value.value().size()) : "<none>";
}

void context_setup(ModDefinition& mod) {
    g_seen.settings.push_back(shown(mod.setting("mod.ctx.level")));
    mod.add_action("look", [](ModContext& ctx) -> Status {
        g_seen.times.push_back(ctx.now());
        g_seen.name = std::string(ctx.mod_name().data(), ctx.mod_name().size());
        for (Str key : {Str("mod.ctx.level"), Str("mod.ctx.absent"), Str("mirel.log_file")})
            g_seen.settings.push_back(shown(ctx.setting(key)));
        for (Str name : {Str("echo"), Str("nope")}) {
            Status status = ctx.queue_action(name);
            g_seen.queue_results.push_back(status ? 0 : 1 + int(status.error().kind()));
        }
        return {};
    });
    mod.add_action("echo", [](ModContext&) -> Status {
        ++g_seen.echoes;
        return {};
    });
}
constexpr ModEntry context_mod = {"ctx", "1.0", &context_setup};

class ModContextTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &context_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_seen = {};
    }
};

TEST_F(ModContextTest, HandlersSeeTheTickTimeTheirSettingsAndQueueTheirOwnActions) {
    // The host text says 1, mirel.toml 2, the mod's settings.toml 3: the last source wins.
    mod.set_host_config("[mod.ctx]\nlevel = 1\n");
    sim::write_text_file(game_path("mirel.toml"), "[mod.ctx]\nlevel = 2\n");
    sim::make_directory(game_path("mods"));
    sim::make_directory(game_path("mods/ctx"));
    sim::write_text_file(game_path("mods/ctx/settings.toml"), "[mod.ctx]\nlevel = 3\n");
    host().set_time_ms(40000);
    mod.input_call();
    EXPECT_EQ(mod.queue_action("look"), module::queued);
    host().set_time_ms(41234);
    mod.frame(0);
    EXPECT_EQ(g_seen.times, std::vector<std::uint64_t>{41234});
    EXPECT_EQ(g_seen.name, "ctx");
    EXPECT_EQ(g_seen.settings, (std::vector<std::string>{"3", "3", "<none>", "<none>"}));
    EXPECT_EQ(g_seen.queue_results, (std::vector<int>{0, 1 + int(ErrorKind::NotFound)}));
    // A name queued from inside a tick runs on the next one.
    EXPECT_EQ(g_seen.echoes, 0);
    mod.frame(0);
    EXPECT_EQ(g_seen.echoes, 1);
}

// The mod's state: what the set-up made, seen by actions, timers and the unload hook alike, and
// destroyed once, after the unload hooks.
std::vector<std::string> g_state_events;

struct Counter {
    explicit Counter(int start) : count(start) {}
    ~Counter() { g_state_events.push_back("destroyed at " + std::to_string(count)); }
    int count;
};

void state_setup(ModDefinition& mod) {
    Counter& made = mod.make_state<Counter>(5);
    made.count += 1;
    mod.add_action("bump", [](ModContext& ctx) -> Status {
        Counter& counter = ctx.state<Counter>();
        g_state_events.push_back("action at " + std::to_string(counter.count++));
        ctx.timers().after(0, [](ModContext& c) -> Status {
            g_state_events.push_back("timer at " + std::to_string(c.state<Counter>().count++));
            return {};
        });
        return {};
    });
    mod.on_unload([](ModContext& ctx) -> Status {
        g_state_events.push_back("unload at " + std::to_string(ctx.state<Counter>().count));
        return {};
    });
}
constexpr ModEntry state_mod = {"stateful", "1.0", &state_setup};

class ModStateTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &state_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_state_events.clear();
    }
};

TEST_F(ModStateTest, EveryHandlerReachesTheOneStateTheSetUpMade) {
    mod.input_call();
    ASSERT_EQ(mod.queue_action("bump"), module::queued);
    mod.frame(16);
    mod.frame(16);
    EXPECT_EQ(g_state_events, (std::vector<std::string>{"action at 6", "timer at 7"}));
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(g_state_events, (std::vector<std::string>{"action at 6", "timer at 7", "unload at 8",
                                                        "destroyed at 8"}));
}

// A menu whose action name is taken says so to the set-up, and its source is dropped.
std::vector<std::string> g_menu_results;
MenuScript g_menu_script;

void menus_setup(ModDefinition& mod) {
    mod.add_action("menu_2", [](ModContext&) -> Status { return {}; });
    for (int i = 0; i < 2; ++i) {
        Status added = mod.add_menu(scripted_menu(g_menu_script));
        g_menu_results.push_back(
            added ? "ok" : std::string(added.error().what().data(), added.error().what().size()));
    }
}
constexpr ModEntry menus_mod = {"menus", "1.0", &menus_setup};

class AddMenuTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &menus_mod; }
};

TEST_F(AddMenuTest, AMenuWhoseActionNameIsTakenIsRefused) {
    g_menu_results.clear();
    mod.input_call();
    // The first gets `menu`; the second wants `menu_2`, which the mod has.
    EXPECT_EQ(g_menu_results,
              (std::vector<std::string>{"ok", "the mod already has an action of the menu's name"}));
}

} // namespace
} // namespace mirel::testing
