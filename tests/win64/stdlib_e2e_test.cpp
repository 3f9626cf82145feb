// A mod written with the standard library on the real DLL: its containers, strings and
// algorithms work on the host's allocator, and a check of the library that fails ends the
// process with one line naming the mod and the check.
#include "e2e_fixture.h"

namespace e2e {
namespace {

using StandardLibrary = DllTest;

constexpr std::int32_t queued = 0, unloaded = 0;

std::vector<std::string> stdlib_lines() {
    std::vector<std::string> found;
    for (const auto& line : log_messages())
        if (line.rfind("stdlib:", 0) == 0) found.push_back(line);
    return found;
}

TEST_P(StandardLibrary, ContainersStringsAndAlgorithmsWorkInActionsTimersAndHooks) {
    sim::ModCopy stdlib(host(), load_fresh_copy(GetParam(), "mirel-stdlib"));
    stdlib.connect();
    host().set_time_ms(10000);
    stdlib.input_call(); // start-up
    ASSERT_EQ(stdlib.queue_action("work"), queued);
    stdlib.frame(16);
    stdlib.frame(16); // the timer's tick
    EXPECT_EQ(stdlib.unload(), unloaded);
    EXPECT_EQ(stdlib_lines(), (std::vector<std::string>{
                                  "stdlib: sorted 1 2 3 5 8",
                                  "stdlib: joined `alpha-beta-gamma`, beta at 6, delta absent",
                                  "stdlib: sum 19, longest 100 bytes, last `v`",
                                  "stdlib: 8 wide values, aligned true",
                                  "stdlib: by length adbbeeccc",
                                  "stdlib: wide text of 9, `t` at 5",
                                  "stdlib: timer ran",
                                  "stdlib: strings with unloaded ",
                              }));
}

INSTANTIATE_TEST_SUITE_P(Dll, StandardLibrary,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

// What the process wrote to its error stream holds `line`.
class Holds : public ::testing::MatcherInterface<const std::string&> {
  public:
    explicit Holds(std::string line) : line_(std::move(line)) {}
    bool MatchAndExplain(const std::string& output,
                         ::testing::MatchResultListener*) const override {
        return output.find(line_) != std::string::npos;
    }
    void DescribeTo(std::ostream* os) const override { *os << "holds \"" << line_ << "\""; }

  private:
    std::string line_;
};

::testing::Matcher<const std::string&> holds(std::string line) {
    return ::testing::MakeMatcher(new Holds(std::move(line) + "\r\n"));
}

// The mod's action runs in a child process, mapped by hand: the Windows loader's copies
// would collide with the parent's files.
void run_action_of_stdlib_mod(const char* action) {
    host().renew_game_dir();
    host().set_echo_debug_output(true);
    sim::ModCopy stdlib(host(), load_fresh_copy(LoadMethod::HandMapped, "mirel-stdlib"));
    stdlib.connect();
    stdlib.input_call();
    if (stdlib.queue_action(action) != queued) return;
    stdlib.frame(16);
}

constexpr int host_abort_exit_code = 134;

TEST(StandardLibraryDeathTest, AFailedCheckEndsTheProcessWithALineNamingTheModAndTheCheck) {
    struct Case {
        const char* action;
        const char* line;
    };
    const Case cases[] = {
        {"at_past_the_end", "mirel: FATAL: mod `mirel-stdlib`: std::out_of_range: "
                            "vector::_M_range_check: __n (which is 7) >= this->size() (which "
                            "is 3)"},
        {"substr_past_the_end", "mirel: FATAL: mod `mirel-stdlib`: std::out_of_range: "
                                "basic_string::substr: __pos (which is 9) > this->size() "
                                "(which is 5)"},
        {"reserve_past_max_size",
         "mirel: FATAL: mod `mirel-stdlib`: std::length_error: vector::reserve"},
        {"reserve_too_much", "mirel: FATAL: mod `mirel-stdlib`: out of memory: operator new of "
                             "4611686018427387904 bytes"},
        {"empty_optional", "mirel: FATAL: mod `mirel-stdlib`: abort called (a check of the "
                           "standard library, such as the value of an empty std::optional, or "
                           "the mod's own call)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EXIT(run_action_of_stdlib_mod(c.action),
                    ::testing::ExitedWithCode(host_abort_exit_code), holds(c.line));
    }
}

} // namespace
} // namespace e2e
