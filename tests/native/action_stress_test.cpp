// Eight threads calling the input hook and queueing names while another unloads: nothing
// races (run under ThreadSanitizer too), and every name the queue accepted is either run or
// still waiting in the queue. An unload also gets in while a thread keeps calling.
#include "action_test_mod.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace mirel::testing {
namespace {

constexpr int threads = 8;
std::atomic<int> g_runs[threads];

class ActionStressTest : public ActionTest {};

TEST_F(ActionStressTest, QueuedNamesSurviveCallsFromEightThreadsAndAnUnload) {
    for (auto& runs : g_runs) runs = 0;
    set_up_with([](ModDefinition& def) {
        for (int t = 0; t < threads; ++t) {
            std::string name = "t" + std::to_string(t);
            def.add_action(Str(name.data(), name.size()), [t](ModContext&) -> Status {
                g_runs[t].fetch_add(1);
                return {};
            });
        }
    });
    sim::Host::set_thread_id_for_this_thread(1);
    mod.input_call();
    std::atomic<int> accepted[threads] = {};
    std::atomic<int> started{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            // One game thread as far as the module can tell, so no press is parked for
            // another thread when the unload comes.
            sim::Host::set_thread_id_for_this_thread(1);
            std::string name = "t" + std::to_string(t);
            started.fetch_add(1);
            // Calls go on until the unload is done, however slowly a loaded machine runs them.
            while (!stop.load()) {
                mod.input_call();
                // One name of each thread waits at a time: a tick runs a name queued twice
                // once, which would hide a lost one.
                if (accepted[t].load() == g_runs[t].load())
                    accepted[t] += mod.queue_action(name) == module::queued;
            }
        });
    }
    while (started.load() < threads) std::this_thread::yield();
    // Unload while the calls go on, once 400 names have run; bounded by a generous deadline,
    // so that a stuck queue fails instead of hanging.
    int total = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (total < 400 && std::chrono::steady_clock::now() < deadline) {
        total = 0;
        for (auto& runs : g_runs) total += runs.load();
        std::this_thread::yield();
    }
    EXPECT_GE(total, 400);
    EXPECT_EQ(mod.unload(), module::unloaded);
    stop = true;
    for (auto& caller : callers) caller.join();

    ActionQueue::Taken left = module_state().queue.drain();
    for (int t = 0; t < threads; ++t) {
        std::string name = "t" + std::to_string(t);
        int waiting = 0;
        for (const String& queued : left.names) waiting += queued == Str(name.data(), name.size());
        EXPECT_EQ(g_runs[t].load() + waiting, accepted[t].load()) << name;
    }
}

// A thread that calls in again the moment its long tick ends holds the flag nearly all the
// time: the unload must still get in between two of its ticks, not fail after its retries.
TEST_F(ActionStressTest, AnUnloadGetsInBetweenTheTicksOfAThreadThatKeepsCallingIn) {
    g_runs[0] = 0;
    set_up_with([](ModDefinition& def) {
        def.add_action("start", [](ModContext& ctx) -> Status {
            ctx.timers().every(1, [](ModContext&) -> Status {
                g_runs[0].fetch_add(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return {};
            });
            return {};
        });
    });
    sim::Host::set_thread_id_for_this_thread(1);
    mod.input_call();
    ASSERT_EQ(mod.queue_action("start"), module::queued);
    std::atomic<bool> stop{false};
    std::thread caller([&] {
        sim::Host::set_thread_id_for_this_thread(1);
        while (!stop.load()) mod.frame(1);
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (g_runs[0].load() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    int before = g_runs[0].load();
    EXPECT_GE(before, 5);
    EXPECT_EQ(mod.unload(), module::unloaded);
    stop = true;
    caller.join();
    // The unload waited for one long tick at most, not for its 250 retries.
    EXPECT_LE(g_runs[0].load() - before, 2);
}

} // namespace
} // namespace mirel::testing
