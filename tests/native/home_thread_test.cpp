// Which thread runs actions: the first caller, kept while it calls, replaced after 500 ms of
// silence; presses seen on other threads are handed to it, within 2000 ms.
#include "action_test_mod.h"

#include "keys/names.h"

#include <algorithm>

namespace mirel::testing {
namespace {

constexpr std::uint8_t vk_f5 = 0x74;

class HomeThreadTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        set_up_with([](ModDefinition& def) {
            def.add_action("a", {keys::F5}, recorder("a"));
            def.add_action("b", recorder("b"));
        });
    }
    // One tick on thread `id`, `ms` after the previous one, with F5 down or up.
    void tick_on(std::uint32_t id, std::uint64_t ms, bool f5 = false) {
        sim::Host::set_thread_id_for_this_thread(id);
        if (f5)
            frame_with_keys({vk_f5}, ms);
        else
            frame_with_keys({}, ms);
    }
    void start_on(std::uint32_t id) {
        sim::Host::set_thread_id_for_this_thread(id);
        mod.input_call();
        new_log_lines();
    }
    static int count(const std::vector<std::string>& lines, const std::string& prefix) {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(HomeThreadTest, AfterAnEarlyStartTheFirstTickingThreadBecomesHome) {
    sim::Host::set_thread_id_for_this_thread(7);
    mod.early_init();
    new_log_lines();
    tick_on(7, 16);
    EXPECT_EQ(
        new_log_lines(),
        std::vector<std::string>{"actions now run on thread 7 (the previous one stopped calling)"});
    tick_on(8, 16, true);
    EXPECT_TRUE(runs().empty());
}

TEST_F(HomeThreadTest, AnotherThreadRightAfterStartUpDoesNotTakeOver) {
    start_on(1);
    tick_on(2, 16, true);
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(new_log_lines(),
              std::vector<std::string>{"the cheat-input handler also ran on thread 2; presses "
                                       "seen there are queued for the home thread"});
    tick_on(1, 16, true);
    EXPECT_EQ(runs(), std::vector<std::string>{"a"});
}

TEST_F(HomeThreadTest, WithTwoAlternatingThreadsPressesOnTheOtherRunOneTickLaterAtHome) {
    start_on(1);
    for (int round = 0; round < 20; ++round) {
        bool pressed = round == 5;
        // Queued names drained on the other thread go the same way.
        if (round == 9) {
            EXPECT_EQ(mod.queue_action("b"), module::queued);
        }
        tick_on(2, 8, pressed);
        EXPECT_EQ(runs().size(), round <= 5 ? 0u : round <= 9 ? 1u : 2u) << round;
        tick_on(1, 8, pressed);
        EXPECT_EQ(runs().size(), round < 5 ? 0u : round < 9 ? 1u : 2u) << round;
    }
    EXPECT_EQ(runs(), (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> lines = new_log_lines();
    EXPECT_EQ(count(lines, "the cheat-input handler also ran on thread 2;"), 1);
    EXPECT_EQ(count(lines, "actions now run on thread"), 0);
}

TEST_F(HomeThreadTest, EightOtherThreadsAreReportedAndANinthOnlyQueues) {
    start_on(1);
    for (std::uint32_t id = 2; id <= 10; ++id) tick_on(id, 10);
    EXPECT_EQ(mod.queue_action("b"), module::queued);
    tick_on(10, 10);
    EXPECT_TRUE(runs().empty());
    std::vector<std::string> lines = new_log_lines();
    EXPECT_EQ(count(lines, "the cheat-input handler also ran on thread"), 8);
    EXPECT_EQ(count(lines, "the cheat-input handler also ran on thread 10;"), 0);
    tick_on(1, 10);
    EXPECT_EQ(runs(), std::vector<std::string>{"b"});
}

TEST_F(HomeThreadTest, ASilentHomeIsReplacedAndTheFirstFiveChangesAreLogged) {
    start_on(1);
    tick_on(1, 16);
    tick_on(2, 100, true); // queued for thread 1, which then stops calling
    tick_on(2, 400);       // 500 ms of silence is not yet enough
    EXPECT_TRUE(runs().empty());
    tick_on(2, 100); // 600 ms: thread 2 takes over and runs the press it saw
    EXPECT_EQ(runs(), std::vector<std::string>{"a"});
    std::vector<std::string> lines = new_log_lines();
    EXPECT_EQ(lines.back(), "actions now run on thread 2 (the previous one stopped calling)");
    // Seven more changes, each after 501 ms: only the first five changes in all are logged.
    for (std::uint32_t change = 0; change < 7; ++change) tick_on(3 + change % 2, 501);
    EXPECT_EQ(count(new_log_lines(), "actions now run on thread"), 4);
}

TEST_F(HomeThreadTest, PressesTheHomeThreadDoesNotCollectWithin2000msAreDropped) {
    start_on(1);
    tick_on(1, 16);
    tick_on(2, 100, true); // seen at t
    tick_on(2, 16);        // released
    sim::Host::set_thread_id_for_this_thread(1);
    mod.frame(2000 - 16); // t + 2000: still runs
    EXPECT_EQ(runs(), std::vector<std::string>{"a"});

    tick_on(2, 100, true); // seen at t'
    tick_on(2, 16);
    sim::Host::set_thread_id_for_this_thread(1);
    mod.frame(2001 - 16); // t' + 2001: too old
    EXPECT_EQ(runs().size(), 1u);
    std::vector<std::string> lines = new_log_lines();
    EXPECT_EQ(count(lines, "dropped 1 hotkey press(es) queued on another thread for over 2000 ms"),
              1);
}

} // namespace
} // namespace mirel::testing
