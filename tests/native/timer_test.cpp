// A mod's timers on the stand-in clock: the order of a pass, re-arming from the tick that ran
// it, timers made during a pass, cancelling from inside callbacks, and the life of a
// callback's captured state. No game image is loaded, so no tick here finds a player: the
// timers run all the same.
#include "module_fixture.h"

#include "mirel/mod.h"

#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

struct TimerRun {
    std::string name;
    std::uint64_t at;
    bool operator==(const TimerRun&) const = default;
};
std::ostream& operator<<(std::ostream& out, const TimerRun& run) {
    return out << run.name << "@" << run.at;
}

std::vector<TimerRun> g_runs;
std::vector<std::string> g_destroyed;
// What the `go` action does inside its tick.
std::function<void(ModContext&)> g_script;

// Notes its name when the state that holds it is destroyed.
struct Tag {
    std::string name;
    explicit Tag(std::string n) : name(std::move(n)) {}
    Tag(Tag&& other) noexcept : name(std::move(other.name)) { other.name.clear(); }
    ~Tag() {
        if (!name.empty()) g_destroyed.push_back(name);
    }
};

// A callback that notes its runs under `name` and owns a tag of the same name.
TimerCallback note(std::string name, std::function<void(ModContext&)> also = {}) {
    return [tag = Tag(name), also = std::move(also)](ModContext& ctx) -> Status {
        g_runs.push_back({tag.name, ctx.now()});
        if (also) also(ctx);
        return {};
    };
}

void timer_setup(ModDefinition& mod) {
    mod.add_action("go", [](ModContext& ctx) -> Status {
        g_script(ctx);
        return {};
    });
}
constexpr ModEntry timer_mod = {"timers", "1.0", &timer_setup};

constexpr std::uint64_t start_ms = 10000;

class TimerTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &timer_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_runs.clear();
        g_destroyed.clear();
        g_script = nullptr;
        host().set_time_ms(start_ms - 16);
        mod.input_call(); // start-up
    }
    void TearDown() override {
        module::recreate_state_for_tests(nullptr);
        g_script = nullptr;
        ModuleTest::TearDown();
    }
    // Runs `script` in a tick `ms` after the last one, as an action handler: after the
    // tick's timer pass.
    void in_tick(std::uint64_t ms, std::function<void(ModContext&)> script) {
        g_script = std::move(script);
        ASSERT_EQ(mod.queue_action("go"), module::queued);
        mod.frame(ms);
    }
    void frames(int count, std::uint64_t ms = 16) {
        for (int i = 0; i < count; ++i) mod.frame(ms);
    }
};

TEST_F(TimerTest, ADuePassRunsByDueTimeThenByCreation) {
    std::vector<TimerId> ids;
    in_tick(16, [&](ModContext& ctx) {
        ids.push_back(ctx.timers().every(100, note("a")));
        ids.push_back(ctx.timers().after(100, note("b")));
        ids.push_back(ctx.timers().after(40, note("c"))); // made last, due first
        ids.push_back(ctx.timers().after(100, note("d")));
    });
    EXPECT_EQ(ids, (std::vector<TimerId>{1, 2, 3, 4}));
    mod.frame(200); // one tick finds all four due
    mod.frame(100);
    EXPECT_EQ(g_runs, (std::vector<TimerRun>{
                          {"c", 10200}, {"a", 10200}, {"b", 10200}, {"d", 10200}, {"a", 10300}}));
}

// A failing run is logged as a hook's failure is, and neither ends a repeating timer nor keeps
// the others of the pass from running.
TEST_F(TimerTest, AnErrorFromACallbackIsLoggedAndTheTimerKeepsItsSchedule) {
    in_tick(16, [](ModContext& ctx) {
        ctx.timers().every(100, [](ModContext& c) -> Status {
            g_runs.push_back({"failing", c.now()});
            return Error::failed("the lamp is out");
        });
        ctx.timers().every(100, note("fine"));
    });
    mod.frame(100);
    mod.frame(100);
    EXPECT_EQ(g_runs,
              (std::vector<TimerRun>{
                  {"failing", 10100}, {"fine", 10100}, {"failing", 10200}, {"fine", 10200}}));
    std::vector<std::string> failures;
    for (const std::string& line : log_messages())
        if (line.rfind("timer failed: ", 0) == 0) failures.push_back(line);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0],
              "timer failed: " + std::string(Error::failed("the lamp is out").text().data(),
                                             Error::failed("the lamp is out").text().size()));
}

TEST_F(TimerTest, APeriodCountsFromTheTickThatRanItAndAFreezeBringsOneRun) {
    in_tick(16, [](ModContext& ctx) { ctx.timers().every(200, note("tick")); }); // at 10000
    frames(30);                                                                  // to 10480
    mod.frame(5000);                                                             // a loading freeze
    frames(13);
    // 16 ms ticks: 13 of them reach 208 ms; the next period starts at the run, not at the
    // due time, and the freeze is not made up for with a burst of runs.
    EXPECT_EQ(g_runs, (std::vector<TimerRun>{
                          {"tick", 10208}, {"tick", 10416}, {"tick", 15480}, {"tick", 15688}}));
}

TEST_F(TimerTest, TimersMadeDuringAPassWaitForTheNextTick) {
    in_tick(16, [](ModContext& ctx) {
        ctx.timers().after(10, note("parent", [](ModContext& inner) {
                               inner.timers().every(0, note("child"));
                               inner.timers().after(0, note("once"));
                           }));
    });
    frames(3, 10);
    EXPECT_EQ(g_runs, (std::vector<TimerRun>{{"parent", 10010},
                                             {"child", 10020},
                                             {"once", 10020},
                                             {"child", 10030}})); // once per tick, never twice
}

TEST_F(TimerTest, CancellingFromInsideAPass) {
    // At 10105: `self` cancels itself; `killer` runs after `early` and before `late`, and
    // cancels `early` (already run and re-armed), `late` (due in this pass), `waiting` (not
    // due) and the finished one-shot `gone`.
    std::vector<int> results; // 0 for success, 1 for NotFound
    auto keep = [&](Status status) {
        results.push_back(status ? 0 : int(status.error().kind() == ErrorKind::NotFound));
    };
    TimerId self = 0, early = 0, late = 0, waiting = 0, gone = 0;
    in_tick(16, [&](ModContext& ctx) {
        gone = ctx.timers().after(5, note("gone"));
        self = ctx.timers().every(
            20, note("self", [&](ModContext& c) { keep(c.timers().cancel(self)); }));
        early = ctx.timers().every(10, note("early"));
        ctx.timers().after(30, note("killer", [&](ModContext& c) {
                               for (TimerId id : {early, late, waiting, gone, late})
                                   keep(c.timers().cancel(id));
                           }));
        late = ctx.timers().every(40, note("late"));
        waiting = ctx.timers().every(1000, note("waiting"));
    });
    frames(1, 5);
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"gone"}); // a one-shot goes after its run
    mod.frame(100);
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 1, 1}));
    // A waiting timer goes in the cancel itself, one of the pass when the pass reaches it,
    // the one being run once its call returns.
    EXPECT_EQ(g_destroyed,
              (std::vector<std::string>{"gone", "self", "early", "waiting", "killer", "late"}));
    frames(70);
    EXPECT_EQ(g_runs, (std::vector<TimerRun>{
                          {"gone", 10005}, {"early", 10105}, {"self", 10105}, {"killer", 10105}}));
}

TEST_F(TimerTest, CancelOutsideAPassAndTheLifeOfCapturedState) {
    TimerId repeating = 0, one_shot = 0;
    in_tick(16, [&](ModContext& ctx) {
        repeating = ctx.timers().every(50, note("repeating"));
        one_shot = ctx.timers().after(50, note("one-shot"));
        ctx.timers().every(50, note("kept"));
    });
    in_tick(16, [&](ModContext& ctx) {
        EXPECT_TRUE(ctx.timers().cancel(one_shot));
        EXPECT_FALSE(ctx.timers().cancel(one_shot));
        EXPECT_FALSE(ctx.timers().cancel(99)); // never made
    });
    EXPECT_EQ(g_destroyed, std::vector<std::string>{"one-shot"});
    frames(3, 20); // to 10076: `repeating` and `kept` run at 10056
    in_tick(16, [&](ModContext& ctx) { EXPECT_TRUE(ctx.timers().cancel(repeating)); });
    frames(10, 20);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"one-shot", "repeating"}));
    // The kept timer lives until the runtime object goes; there is no last run.
    std::size_t runs = g_runs.size();
    module::recreate_state_for_tests(&timer_mod);
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"one-shot", "repeating", "kept"}));
    EXPECT_EQ(g_runs.size(), runs);
}

} // namespace
} // namespace mirel::testing
