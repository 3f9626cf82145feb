// Actions that wait for a game model: retried every tick until it has streamed in, failed
// with the not-in-time error once `model_wait_ms` is over, never started twice.
#include "action_test_mod.h"

#include <algorithm>

namespace mirel::testing {
namespace {

// Global because the handler's lambda captures nothing. Tests flip it between ticks to let the
// model arrive.
bool g_model_ready = false;

class ActionRunnerTest : public ActionTest {
  protected:
    void SetUp() override {
        // Has to come first: the base set-up clears the stored set-up function, so a `set_up_with`
        // before it would be lost.
        ActionTest::SetUp();
        g_model_ready = false;
        set_up_with([](ModDefinition& def) {
            // The recorder notes the run before it asks for the result, so attempts that end in
            // `model_streaming` count as runs too.
            def.add_action("spawn", recorder("spawn", [] {
                               return g_model_ready ? Status() : Status(Error::model_streaming());
                           }));
            def.add_action("broken", recorder("broken", [] {
                               return Status(Error::failed("the thing broke"));
                           }));
        });
    }
    // The wait has to be configured before the input call, which is the start-up. The start-up's
    // own log lines are then read and dropped, so that tests see only what the action writes.
    void start_with_wait(const std::string& ms) {
        mod.set_host_config("[mirel]\nmodel_wait_ms = " + ms + "\n");
        mod.input_call();
        new_log_lines();
    }
    // Counts attempts, including those that ended with the model still streaming.
    int spawn_runs() const { return int(std::count(runs().begin(), runs().end(), "spawn")); }
};

// The second tick shows that nothing is retried: one attempt, one error line and no "waiting"
// line.
TEST_F(ActionRunnerTest, WithNoWaitAStreamingModelFailsAtOnce) {
    start_with_wait("0");
    EXPECT_EQ(mod.queue_action("spawn"), module::queued);
    mod.frame(16);
    mod.frame(16);
    EXPECT_EQ(spawn_runs(), 1);
    EXPECT_EQ(new_log_lines(), std::vector<std::string>{
                                   "action `spawn` failed: the model did not stream in in time"});
}

// The first tick makes attempt 1, the eleven 100 ms ticks make attempts 2 to 12, and the tick with
// the model ready makes attempt 13. The last tick must add none.
TEST_F(ActionRunnerTest, AnActionThatWaits1200msSaysSoOnceAndThenThatItIsDone) {
    start_with_wait("5000");
    EXPECT_EQ(mod.queue_action("spawn"), module::queued);
    mod.frame(16);
    for (int i = 0; i < 11; ++i) mod.frame(100);
    g_model_ready = true;
    mod.frame(100); // 1200 ms after the first attempt
    mod.frame(100);
    EXPECT_EQ(spawn_runs(), 13);
    EXPECT_EQ(new_log_lines(),
              (std::vector<std::string>{"action `spawn`: waiting for a model to stream in",
                                        "action `spawn` done after waiting 1200 ms"}));
}

// Attempts come at 0, 100, 200, 300, 400 and 500 ms, six in all: the tick that reaches the limit
// still tries once before it gives up. The tick after it must not try again.
TEST_F(ActionRunnerTest, AtTheLimitTheWaitEndsWithTheNotInTimeError) {
    start_with_wait("500");
    EXPECT_EQ(mod.queue_action("spawn"), module::queued);
    mod.frame(16);
    for (int i = 0; i < 4; ++i) mod.frame(100); // 400 ms: still waiting
    EXPECT_EQ(new_log_lines(),
              std::vector<std::string>{"action `spawn`: waiting for a model to stream in"});
    mod.frame(100); // 500 ms
    mod.frame(100);
    EXPECT_EQ(spawn_runs(), 6);
    EXPECT_EQ(new_log_lines(), std::vector<std::string>{
                                   "action `spawn` failed: the model did not stream in in time"});
}

// The presses during the wait are accepted by the queue but merge into the running wait. They
// neither add attempts nor restart the clock, which still reads 400 ms at the end.
TEST_F(ActionRunnerTest, PressingAWaitingActionAgainStartsNoSecondAttempt) {
    start_with_wait("5000");
    EXPECT_EQ(mod.queue_action("spawn"), module::queued);
    mod.frame(16);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mod.queue_action("spawn"), module::queued);
        mod.frame(100);
    }
    EXPECT_EQ(spawn_runs(), 4); // one attempt per tick
    g_model_ready = true;
    mod.frame(100);
    EXPECT_EQ(new_log_lines(),
              (std::vector<std::string>{"action `spawn`: waiting for a model to stream in",
                                        "action `spawn` done after waiting 400 ms"}));
    // Done: a new press starts it again, on its own.
    EXPECT_EQ(mod.queue_action("spawn"), module::queued);
    // The model is ready now, so this sixth attempt succeeds at once, and an action that never
    // waited writes no line.
    mod.frame(100);
    EXPECT_EQ(spawn_runs(), 6);
    EXPECT_TRUE(new_log_lines().empty());
}

// Only a streaming model is worth retrying: this error ends the action on its first attempt
// although 5000 ms of waiting are allowed. The second "failed:" in the line belongs to the error's
// own text.
TEST_F(ActionRunnerTest, OtherErrorsAreLoggedWithTheirText) {
    start_with_wait("5000");
    EXPECT_EQ(mod.queue_action("broken"), module::queued);
    mod.frame(16);
    mod.frame(16);
    EXPECT_EQ(runs(), std::vector<std::string>{"broken"});
    EXPECT_EQ(new_log_lines(),
              std::vector<std::string>{"action `broken` failed: failed: the thing broke"});
}

} // namespace
} // namespace mirel::testing
