// Timers and the profile report in the real DLL: a mod's repeating timer and the one-shot
// that cancels it run at their ticks, and the timer step is reported at its interval.
#include "e2e_fixture.h"
#include "game_imports_stand_in.h"

#include <algorithm>

namespace e2e {
namespace {

using Timers = DllTest;

std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const char* start) {
    std::vector<std::string> found;
    for (const auto& line : lines)
        if (line.rfind(start, 0) == 0) found.push_back(line);
    return found;
}

TEST_P(Timers, RunAtTheirTicksCancelAndAreProfiled) {
    GameImportsStandIn game;
    sim::ModCopy ticker(host(), load_fresh_copy(GetParam(), "mirel-ticker"));
    ticker.connect();
    ticker.set_game_base(game.base());
    ticker.publish_game_table(game.table());
    ticker.set_host_config("[mirel]\nprofile_actions = true\nprofile_ms = 500\n");
    host().set_time_ms(9980);
    ticker.input_call(); // start-up
    ASSERT_EQ(ticker.queue_action("start"), 0);
    // Ticks 20 ms apart from 10000 to 10600; the timers are made in the first.
    for (std::uint64_t t = 10000; t <= 10600; t += 20) {
        host().set_time_ms(t);
        ticker.input_call();
    }
    auto lines = log_messages();
    EXPECT_EQ(lines_starting(lines, "ticker:"),
              (std::vector<std::string>{"ticker: every at 10100 ms", "ticker: every at 10200 ms",
                                        "ticker: once at 10260 ms, timer 1 cancelled"}));
    // The interval starts at the first tick's pass; the report at 10500 covers 26 passes, 26
    // speech steps and the one call of the action that made the timers. Each takes
    // microseconds of the real clock, so their order (by total) is not fixed.
    auto profile = lines_starting(lines, "profile:");
    ASSERT_EQ(profile.size(), 4u);
    EXPECT_EQ(profile[0], "profile: 3 scope(s) (count, total, mean, min, max; ms)");
    std::vector<std::string> scopes = {profile[1].substr(0, 45), profile[2].substr(0, 45),
                                       profile[3].substr(0, 45)};
    std::sort(scopes.begin(), scopes.end());
    EXPECT_EQ(scopes, (std::vector<std::string>{"profile: action:start                      1 ",
                                                "profile: speech                           26 ",
                                                "profile: timers                           26 "}));
    EXPECT_EQ(ticker.unload(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dll, Timers,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
