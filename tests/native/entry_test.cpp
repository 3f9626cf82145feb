// The entry points' contracts: states, the re-entrancy flag, queue and unload statuses.
#include "module_fixture.h"

#include "log/log.h"
#include "mirel/mod.h"
#include "runtime/runtime.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace mirel::testing {
namespace {

std::atomic<int> g_wave_runs{0};

// The first unload hook fails on purpose and the second writes a line, so a test can see that one
// failing hook does not keep the next from running. The action both counts and logs, which shows
// how often it ran and where it came among the other lines.
void test_mod_setup(ModDefinition& mod) {
    mod.add_action("wave", [](ModContext&) -> Status {
        ++g_wave_runs;
        log::write("test: wave");
        return {};
    });
    mod.on_unload([](ModContext&) -> Status { return Error::failed("first hook"); });
    mod.on_unload([](ModContext&) -> Status {
        log::write("test: second unload hook ran");
        return {};
    });
}
constexpr ModEntry test_mod = {"test-mod", "1.0", &test_mod_setup};

class EntryTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &test_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        // The counter is a global that outlives each test, so a run left over from an earlier test
        // would spoil the exact counts below.
        g_wave_runs = 0;
    }
};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(EntryTest, ReadyWordZeroStopsSilently) {
    mod.connect(0, 1, /*ready=*/false);
    mod.input_call();
    mod.input_call();
    EXPECT_TRUE(debug_lines().empty());
    EXPECT_FALSE(sim::file_exists(game_path("mirel.log")));
    // Once stopped, a ready link later changes nothing.
    mod.connect();
    // runtime_stopped, not the not_available of a copy that has yet to start: the first input call
    // made the decision and it is final.
    EXPECT_EQ(mod.queue_action("wave"), module::runtime_stopped);
    EXPECT_EQ(mod.unload(), module::nothing_running);
}

TEST_F(EntryTest, FirstInputCallStartsAndSecondTicks) {
    mod.queue_action("wave"); // before start: -3, nothing queued
    mod.input_call();
    auto after_start = log_messages();
    ASSERT_FALSE(after_start.empty());
    // rfind() with position 0 can match only at the start of the line, so this tests for a prefix
    // and lets the banner go on after it.
    EXPECT_TRUE(after_start[0].rfind("Mirel 0.2.26-beta.4 running test-mod 1.0 (mod 1 of 1)", 0) ==
                0)
        << after_start[0];
    EXPECT_TRUE(contains(after_start, "(the thread of the first cheat-input call)"));
    EXPECT_EQ(mod.queue_action("wave"), module::queued);
    // Queueing only stores the name. The action runs inside the next tick, so the count moves from
    // 0 to 1 at frame() and not before.
    EXPECT_EQ(g_wave_runs, 0);
    mod.frame();
    EXPECT_EQ(g_wave_runs, 1);
}

TEST_F(EntryTest, EarlyInitStartsOnceAndEveryInputCallTicks) {
    mod.early_init();
    mod.early_init();
    auto lines = log_messages();
    EXPECT_TRUE(contains(lines, "registered early, before the game's UI loads"));
    int banners = 0;
    // Each comparison adds 0 or 1. A second early_init() that started the runtime again would
    // leave two banners.
    for (auto& l : lines) banners += l.rfind("Mirel ", 0) == 0;
    EXPECT_EQ(banners, 1);
    // No input call has come yet, but the name is accepted because early_init() already started
    // the runtime. The first frame() is then free to tick and runs the action at once.
    EXPECT_EQ(mod.queue_action("wave"), module::queued);
    mod.frame();
    EXPECT_EQ(g_wave_runs, 1);
}

TEST_F(EntryTest, DetourKeepsEveryArgumentRegisterAndTheResult) {
    sim::ArgumentRegisters regs{};
    regs.rcx = 0x1111111111111111;
    regs.rdx = 0x2222222222222222;
    regs.r8 = 0x3333333333333333;
    regs.r9 = 0x4444444444444444;
    // Every register half gets its own value, so a swapped, dropped or half-saved register shows
    // up. For example, xmm2 holds 0xA0A0A0A000000002 and 0xB0B0B0B000000002.
    for (int i = 0; i < 4; ++i) {
        regs.xmm[i][0] = 0xA0A0A0A000000000ull + i;
        regs.xmm[i][1] = 0xB0B0B0B000000000ull + i;
    }
    for (int call = 0; call < 3; ++call) { // start-up, then ticks
        std::uint64_t calls_before = sim::sim_game_input_record.calls;
        std::uint64_t result = mod.input_call(regs);
        // Exactly one more call: the game's function must be neither skipped nor called twice,
        // even on the call that does the start-up.
        EXPECT_EQ(sim::sim_game_input_record.calls, calls_before + 1);
        // The simulated game function derives its result from rcx, so a detour that returns a
        // value of its own fails here.
        EXPECT_EQ(result, regs.rcx ^ sim::game_input_result_key);
        const auto& seen = sim::sim_game_input_record.seen;
        EXPECT_EQ(seen.rcx, regs.rcx);
        EXPECT_EQ(seen.rdx, regs.rdx);
        EXPECT_EQ(seen.r8, regs.r8);
        EXPECT_EQ(seen.r9, regs.r9);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(seen.xmm[i][0], regs.xmm[i][0]) << "xmm" << i;
            EXPECT_EQ(seen.xmm[i][1], regs.xmm[i][1]) << "xmm" << i;
        }
    }
}

TEST_F(EntryTest, QueueStatuses) {
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte. The array has no
    // terminator, hence the explicit length of 2 below.
    const char bad[] = {'\xC3', '\x28'};
    EXPECT_EQ(mod.queue_action(std::string_view(bad, 2)), module::not_utf8);
    EXPECT_EQ(mod.queue_action("wave"), module::not_available); // not started
    mod.input_call();
    EXPECT_EQ(mod.queue_action("wave"), module::queued);
    EXPECT_EQ(mod.queue_action("nope"), module::no_such_action);
    EXPECT_EQ(mod.queue_action("Wave"), module::no_such_action);
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(mod.queue_action("wave"), module::runtime_stopped);
    // The encoding is checked before the state, so bad bytes get the same status before the start
    // and after the unload.
    EXPECT_EQ(mod.queue_action(std::string_view(bad, 2)), module::not_utf8);
}

// Holds the re-entrancy flag on another thread: the tick blocks in its clock read.
class HeldTick {
  public:
    // The held tick runs as the home thread, whose calls come on another real thread here.
    explicit HeldTick(sim::ModCopy& mod) {
        // The hold must be set before the thread starts, or the tick could read the clock and
        // finish first. The constructor returns only once the tick is blocked there, so the flag
        // is surely held from then on.
        host().hold_next_clock_read();
        std::uint32_t home = sim::fake_or_real_thread_id();
        thread_ = std::thread([&mod, home] {
            sim::Host::set_thread_id_for_this_thread(home);
            mod.frame();
        });
        while (!host().clock_is_held_by_a_caller()) std::this_thread::yield();
    }
    ~HeldTick() { release(); }
    void release() {
        // Makes a second release harmless, as when the destructor follows an explicit call. The
        // clock has to be let go before the join, since the thread cannot end while it is blocked.
        if (!thread_.joinable()) return;
        host().release_clock();
        thread_.join();
    }

  private:
    std::thread thread_;
};

TEST_F(EntryTest, QueueWhileBusySkipsTheCheckAndTheTickReportsUnknownNames) {
    mod.input_call();
    {
        HeldTick held(mod);
        // An unknown name is accepted here because the check needs the flag that the tick holds;
        // in QueueStatuses the same name gets no_such_action.
        EXPECT_EQ(mod.queue_action("nope"), module::queued);
        EXPECT_EQ(mod.queue_action("wave"), module::queued);
    }
    mod.frame();
    EXPECT_TRUE(contains(log_messages(), "no action `nope` to run"));
    EXPECT_EQ(g_wave_runs, 1);
}

int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

// While a tick holds the flag, names are queued unchecked: the queue takes 256, refuses the
// rest with its own status, and the next tick names each unknown name once.
TEST_F(EntryTest, QueueHoldsAtMost256NamesAndTheTickReportsEachUnknownNameOnce) {
    mod.input_call();
    // Marks where the start-up lines end, so that the comparison below sees only what the ticks
    // wrote.
    std::size_t before = log_messages().size();
    std::vector<int> statuses;
    {
        HeldTick held(mod);
        // 250 + 4 + 2 names fill the 256 places, so the last two are refused. That is the 2 in the
        // expected overflow line. Repeated names each take a place of their own.
        for (int i = 0; i < 250; ++i) statuses.push_back(mod.queue_action("nope"));
        for (int i = 0; i < 4; ++i) statuses.push_back(mod.queue_action("wave"));
        statuses.push_back(mod.queue_action("ghost"));
        statuses.push_back(mod.queue_action("ghost"));
        statuses.push_back(mod.queue_action("wave"));
        statuses.push_back(mod.queue_action("wave"));
    }
    for (std::size_t i = 0; i < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], i < 256 ? module::queued : module::queue_full) << i;
    // The held tick, once released, drains what came while it waited.
    std::vector<std::string> lines = log_messages();
    lines.erase(lines.begin(), lines.begin() + before);
    // The order is fixed: the overflow line, then the unknown names in the order they were first
    // queued, then the output of the actions.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "action queue full: 2 queued name(s) refused (at most 256 wait at a time)",
                         "no action `nope` to run", "no action `ghost` to run", "test: wave"}));
    EXPECT_EQ(g_wave_runs, 1); // fired once however often it was queued
    // The next tick has room again and nothing left to report.
    mod.frame();
    EXPECT_EQ(log_messages().size(), before + lines.size());
    EXPECT_EQ(mod.queue_action("wave"), module::queued);
}

// A flood from another thread: 20,000 distinct unknown names while a tick runs. The tick
// after it writes a bounded number of lines, and unload gets through while the flood goes on.
TEST_F(EntryTest, AFloodOfQueuedNamesNeitherFloodsTheLogNorBlocksUnload) {
    mod.input_call();
    std::size_t before = log_messages().size();
    {
        HeldTick held(mod);
        int full = 0;
        for (int i = 0; i < 20000; ++i)
            full += mod.queue_action("ghost_" + std::to_string(i)) == module::queue_full;
        EXPECT_EQ(full, 20000 - 256);
    }
    std::vector<std::string> lines = log_messages();
    lines.erase(lines.begin(), lines.begin() + before);
    // One overflow line, eight unknown names and one summary make ten. The summary counts the rest
    // of the full queue: 256 - 8 = 248.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0],
              "action queue full: 19744 queued name(s) refused (at most 256 wait at a time)");
    EXPECT_EQ(count_prefix(lines, "no action `ghost_"), 8);
    EXPECT_EQ(lines.back(), "no action for 248 more queued name(s)");

    std::atomic<bool> stop{false};
    // The thread uses `stop` and `mod` by reference, so it must be joined before the test ends. It
    // is stopped only after unload() returns, which keeps the flood going for the whole unload.
    std::thread flood([&] {
        for (int i = 0; !stop; ++i) mod.queue_action("ghost_" + std::to_string(i));
    });
    for (int i = 0; i < 20; ++i) mod.frame();
    EXPECT_EQ(mod.unload(), module::unloaded);
    stop = true;
    flood.join();
    // Names that arrive after the unload are turned away without a log line, so this stays the
    // last one.
    EXPECT_EQ(log_messages().back(), "unloaded");
}

TEST_F(EntryTest, UnloadTwice) {
    mod.input_call();
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(mod.unload(), module::nothing_running);
    auto lines = log_messages();
    ASSERT_GE(lines.size(), 4u);
    // Counted from the end, because the number of start-up lines before the unload is not fixed
    // here. In the next line the second "failed: " belongs to the error's own text.
    EXPECT_EQ(lines[lines.size() - 4], "unloading: a hot-reload host stops this copy of the mod");
    EXPECT_EQ(lines[lines.size() - 3], "unload hook failed: failed: first hook");
    EXPECT_EQ(lines[lines.size() - 2], "test: second unload hook ran");
    EXPECT_EQ(lines.back(), "unloaded");
    // Afterwards the detour still forwards and does nothing else.
    std::uint64_t calls = sim::sim_game_input_record.calls;
    mod.frame();
    EXPECT_EQ(sim::sim_game_input_record.calls, calls + 1);
    EXPECT_EQ(log_messages().size(), lines.size());
}

TEST_F(EntryTest, UnloadBeforeStartStopsTheCopyForGood) {
    EXPECT_EQ(mod.unload(), module::nothing_running);
    // Neither entry point may start the runtime after an unload, and the empty debug output below
    // shows that neither tried to report anything.
    mod.early_init();
    mod.input_call();
    EXPECT_EQ(mod.queue_action("wave"), module::runtime_stopped);
    EXPECT_EQ(mod.unload(), module::nothing_running);
    EXPECT_TRUE(debug_lines().empty());
}

TEST_F(EntryTest, UnloadWhileBusyGivesUpAfter250SleepsAndLeavesTheRuntimeRunning) {
    mod.input_call();
    {
        HeldTick held(mod);
        host().reset_counters();
        // The clock is released only when `held` goes out of scope, after this call. The tick
        // therefore cannot finish while unload() waits, and every attempt is used up.
        EXPECT_EQ(mod.unload(), module::stayed_busy);
        EXPECT_EQ(host().sleep_calls(), 250u);
    }
    // Giving up must not leave the copy half stopped: it still takes names, and the next tick runs
    // them.
    EXPECT_EQ(mod.queue_action("wave"), module::queued);
    mod.frame();
    EXPECT_EQ(g_wave_runs, 1);
}

TEST_F(EntryTest, GameTableNeedsMagicAndVersionAndStaysAccepted) {
    // The two tables differ only in byte 8, the version. The magic fills the first eight bytes
    // with no terminator, so the copy length is 8.
    alignas(8) unsigned char wrong[0x120] = {};
    std::memcpy(wrong, "MIRLGTB1", 8);
    wrong[8] = 2;
    alignas(8) unsigned char right[0x120] = {};
    std::memcpy(right, "MIRLGTB1", 8);
    right[8] = 1;

    mod.publish_game_table(wrong);
    mod.input_call();
    EXPECT_EQ(link::game_table(), nullptr);
    // A rejected table is not final: the next tick looks again and takes this one. Once a table is
    // accepted, publishing a wrong one no longer replaces it.
    mod.publish_game_table(right);
    mod.frame();
    EXPECT_EQ(reinterpret_cast<const void*>(link::game_table()), right);
    mod.publish_game_table(wrong);
    mod.frame();
    EXPECT_EQ(reinterpret_cast<const void*>(link::game_table()), right);
}

} // namespace
} // namespace mirel::testing
