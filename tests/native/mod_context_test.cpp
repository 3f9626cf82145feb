// What a mod's handlers see of the runtime: the tick time, its name, its own settings, and
// queueing its own actions.
#include "module_fixture.h"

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

} // namespace
} // namespace mirel::testing
