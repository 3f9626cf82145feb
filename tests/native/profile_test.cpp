// Profiling: the report's layout and order, its interval, scopes emptied by each report, the
// scope that brackets measured work, and the timer step timed in a running mod.
#include "module_fixture.h"

#include "log/log.h"
#include "mirel/mod.h"
#include "profile/profiler.h"
#include "win32/files.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

constexpr const char* header_of_one = "profile: 1 scope(s) (count, total, mean, min, max; ms)";

class ProfilerTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        use_host_services();
        log::open(files::join(files::exe_dir(), "mirel.log").data());
    }
    void TearDown() override {
        log::open(nullptr);
        ModuleTest::TearDown();
    }
    // The profile lines written since the last call.
    std::vector<std::string> new_lines() {
        std::vector<std::string> all = log_messages();
        std::vector<std::string> fresh(all.begin() + long(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }
    std::size_t seen_ = 0;
};

TEST_F(ProfilerTest, ReportColumnsAndOrder) {
    Profiler profiler(true, 1000);
    const std::string long_name = "event:" + std::string(34, 'x'); // 40 characters
    profiler.record("speech", 500);
    profiler.record("timers", 1234567);
    profiler.record(Str(long_name.data(), long_name.size()), 1000);
    profiler.record("action:", "wave", 500); // the same total as `speech`
    profiler.record(Str(long_name.data(), long_name.size()), 3001);
    profiler.record("action:", "Wave", 500); // byte order puts capitals first
    profiler.report(5000);
    EXPECT_EQ(new_lines(), std::vector<std::string>{});
    profiler.report(6000);
    EXPECT_EQ(
        new_lines(),
        (std::vector<std::string>{
            "profile: 5 scope(s) (count, total, mean, min, max; ms)",
            "profile: timers                            1   1234.567  1234.567  1234.567  1234.567",
            "profile: event:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx      2      4.001     2.000     "
            "1.000     3.001",
            "profile: action:Wave                       1      0.500     0.500     0.500     0.500",
            "profile: action:wave                       1      0.500     0.500     0.500     0.500",
            "profile: speech                            1      0.500     0.500     0.500     0.500",
        }));
    EXPECT_EQ(profiler.scope_count(), 0u);
}

TEST_F(ProfilerTest, EachReportCoversAWholeIntervalSinceThePreviousOne) {
    Profiler profiler(true, 1000);
    profiler.report(4000); // no scope yet: the interval has not started
    profiler.record("timers", 1000);
    profiler.report(5000); // the interval starts here
    profiler.report(5999);
    EXPECT_EQ(new_lines(), std::vector<std::string>{});
    profiler.record("timers", 3000);
    profiler.report(6000);
    EXPECT_EQ(new_lines(),
              (std::vector<std::string>{
                  header_of_one, "profile: timers                            2      4.000     "
                                 "2.000     1.000     3.000"}));
    profiler.record("timers", 7);
    profiler.report(6999);
    profiler.report(5000); // a clock that went back counts as no time passed
    EXPECT_EQ(new_lines(), std::vector<std::string>{});
    profiler.report(7000);
    EXPECT_EQ(new_lines(),
              (std::vector<std::string>{
                  header_of_one, "profile: timers                            1      0.007     "
                                 "0.007     0.007     0.007"}));
    profiler.report(9000); // nothing measured since
    EXPECT_EQ(new_lines(), std::vector<std::string>{});
}

TEST_F(ProfilerTest, WithoutAnIntervalScopesAccumulateAndAreNeverWritten) {
    Profiler profiler(true, 0);
    for (std::uint64_t now = 1000; now < 100000; now += 1000) {
        profiler.record("timers", 5);
        profiler.report(now);
    }
    EXPECT_EQ(profiler.scope_count(), 1u);
    EXPECT_EQ(new_lines(), std::vector<std::string>{});
}

TEST_F(ProfilerTest, AScopeBracketsItsBlockOnlyWhenProfilingIsOn) {
    Profiler on(true, 1);
    Profiler off(false, 1);
    const std::string action = "wave";
    for (Profiler* profiler : {&on, &off}) {
        std::uint64_t reads = host().clock_reads();
        {
            ProfileScope timing(*profiler, "action:", Str(action.data(), action.size()));
            host().advance_us(2345);
        }
        EXPECT_EQ(host().clock_reads() - reads, profiler == &on ? 2u : 0u);
    }
    EXPECT_EQ(off.scope_count(), 0u);
    on.report(1);
    on.report(2);
    EXPECT_EQ(new_lines(),
              (std::vector<std::string>{
                  header_of_one, "profile: action:wave                       1      2.345     "
                                 "2.345     2.345     2.345"}));
}

// A mod whose action costs 1 ms of clock and makes one timer that costs 2 ms per run.
void profiled_setup(ModDefinition& mod) {
    mod.add_action("start", [](ModContext& ctx) -> Status {
        host().advance_ms(1);
        ctx.timers().every(100, [](ModContext&) -> Status {
            host().advance_ms(2);
            return {};
        });
        return {};
    });
}
constexpr ModEntry profiled_mod = {"profiled", "1.0", &profiled_setup};

class ProfiledModTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &profiled_mod; }
    void TearDown() override {
        module::recreate_state_for_tests(nullptr);
        ModuleTest::TearDown();
    }
    // Ticks 20 ms apart from `from` to `to` inclusive, on the set clock: a timer's run moves
    // the clock only within its own tick.
    void ticks(std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t t = from; t <= to; t += 20) {
            host().set_time_ms(t);
            mod.input_call();
        }
    }
    std::vector<std::string> profile_lines() {
        std::vector<std::string> found;
        for (const std::string& line : log_messages())
            if (line.rfind("profile:", 0) == 0) found.push_back(line);
        return found;
    }
    void start(const char* config) {
        mod.set_host_config(config);
        host().set_time_ms(9980);
        mod.input_call(); // start-up
        ASSERT_EQ(mod.queue_action("start"), module::queued);
    }
};

TEST_F(ProfiledModTest, TheTimerStepAndEachActionAreTimedAndReportedEachInterval) {
    start("[mirel]\nprofile_actions = true\nprofile_ms = 1000\n");
    // No player all along: the timers and the report are served all the same. The first
    // tick, at 10000, starts the interval; its pass is the first measurement.
    ticks(10000, 10980);
    EXPECT_EQ(profile_lines(), std::vector<std::string>{});
    // At 11000: 51 passes, ten of them running the timer (10100 to 11000); the speech step,
    // with nothing said, takes no time on every tick.
    ticks(11000, 11000);
    ticks(11020, 12000);
    EXPECT_EQ(
        profile_lines(),
        (std::vector<std::string>{
            "profile: 3 scope(s) (count, total, mean, min, max; ms)",
            "profile: timers                           51     20.000     0.392     0.000     2.000",
            "profile: action:start                      1      1.000     1.000     1.000     1.000",
            "profile: speech                           51      0.000     0.000     0.000     0.000",
            "profile: 2 scope(s) (count, total, mean, min, max; ms)",
            "profile: timers                           50     20.000     0.400     0.000     2.000",
            "profile: speech                           50      0.000     0.000     0.000     0.000",
        }));
}

TEST_F(ProfiledModTest, SwitchedOffNothingIsReadOrWritten) {
    const char* configs[] = {
        "[mirel]\nprofile_actions = false\nprofile_ms = 1000\n",
        "[mirel]\nprofile_actions = true\nprofile_ms = 0\n",
    };
    for (const char* config : configs) {
        SCOPED_TRACE(config);
        module::recreate_state_for_tests(&profiled_mod);
        mod.connect();
        start(config);
        ticks(10000, 10080);
        std::uint64_t reads = host().clock_reads();
        ticks(10100, 13000); // 146 ticks, 30 of them running the timer
        EXPECT_EQ(profile_lines(), std::vector<std::string>{});
        bool recording = config == configs[1];
        // One read per tick is the tick's own time; timing the timers' pass and the speech
        // step reads twice more each.
        EXPECT_EQ(host().clock_reads() - reads, 146u * (recording ? 5 : 1));
    }
}

} // namespace
} // namespace mirel::testing
