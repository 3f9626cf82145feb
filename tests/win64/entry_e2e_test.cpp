// The four entry points of the real DLL, driven as a host drives them.
#include "e2e_fixture.h"

#include "host/registers.h"

namespace e2e {
namespace {

using Entry = DllTest;

constexpr std::int32_t queued = 0, no_such_action = -1, stopped = -2, not_available = -3,
                       not_utf8 = -4;

std::size_t count_lines(const std::vector<std::string>& lines, const std::string& text) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

TEST_P(Entry, ReadyWordZeroStopsWithNothingLogged) {
    mod->connect(0, 1, /*ready=*/false);
    mod->input_call();
    mod->frame();
    EXPECT_TRUE(host().debug_output().empty());
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "mirel.log"));
    mod->connect();
    EXPECT_EQ(mod->queue_action("menu"), stopped);
    EXPECT_EQ(mod->unload(), 1);
}

// Queueing while the flag is held skips the name check; the tick that drains the queue
// reports the unknown name, which shows which call ticked.
TEST_P(Entry, FirstInputCallOnlyStartsAndTheSecondTicks) {
    {
        HeldCall first(*mod); // the start-up call, held in its first clock read
        EXPECT_EQ(mod->queue_action("ghost"), queued);
    }
    auto lines = log_messages();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Mirel 0.2.26-beta.4 running mirel-durvik 0.2.11 (mod 1 of 1); "
                             "game timestamp 0x6af783d4",
                             0),
              0u)
        << lines[0];
    EXPECT_TRUE(contains(lines, "(the thread of the first cheat-input call)"));
    EXPECT_FALSE(contains(lines, "no action `ghost` to run"));
    mod->frame();
    EXPECT_EQ(count_lines(log_messages(), "no action `ghost` to run"), 1u);
}

TEST_P(Entry, EarlyInitStartsOnceAndEveryInputCallTicks) {
    mod->early_init();
    mod->early_init();
    auto lines = log_messages();
    EXPECT_EQ(count_lines(lines, "Mirel 0.2.26-beta.4 running"), 1u);
    EXPECT_TRUE(contains(lines, "registered early, before the game's UI loads; actions run on "
                                "the first cheat-input call's thread"));
    {
        HeldCall tick(*mod);
        EXPECT_EQ(mod->queue_action("ghost"), queued);
    }
    EXPECT_EQ(count_lines(log_messages(), "no action `ghost` to run"), 1u);
}

TEST_P(Entry, AllEightArgumentRegistersReachTheGameRoutineAndItsResultComesBack) {
    sim::ArgumentRegisters regs{};
    regs.rcx = 0x0123456789ABCDEF;
    regs.rdx = 0xFEDCBA9876543210;
    regs.r8 = 0x1111222233334444;
    regs.r9 = 0x5555666677778888;
    for (int i = 0; i < 4; ++i) {
        regs.xmm[i][0] = 0x3FF0000000000000ull + i;
        regs.xmm[i][1] = 0xC000000000000000ull + i;
    }
    for (int call = 0; call < 3; ++call) { // start-up, then two ticks
        std::uint64_t before = sim::sim_game_input_record.calls;
        EXPECT_EQ(mod->input_call(regs), regs.rcx ^ sim::game_input_result_key);
        EXPECT_EQ(sim::sim_game_input_record.calls, before + 1);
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

TEST_P(Entry, QueueStatuses) {
    const std::string bad("\xE2\x82", 2);
    EXPECT_EQ(mod->queue_action(bad), not_utf8);
    EXPECT_EQ(mod->queue_action("ghost"), not_available); // not started
    mod->input_call();
    EXPECT_EQ(mod->queue_action("ghost"), no_such_action);
    {
        HeldCall tick(*mod);
        EXPECT_EQ(mod->queue_action("ghost"), queued); // busy: not checked
    }
    EXPECT_EQ(mod->unload(), 0);
    EXPECT_EQ(mod->queue_action("ghost"), stopped);
    EXPECT_EQ(mod->queue_action(bad), not_utf8);
}

TEST_P(Entry, UnloadTwice) {
    mod->input_call();
    EXPECT_EQ(mod->unload(), 0);
    EXPECT_EQ(mod->unload(), 1);
    auto lines = log_messages();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "unloading: a hot-reload host stops this copy of the mod");
    EXPECT_EQ(lines.back(), "unloaded");
    std::uint64_t before = sim::sim_game_input_record.calls;
    mod->frame();
    EXPECT_EQ(sim::sim_game_input_record.calls, before + 1);
    EXPECT_EQ(log_messages().size(), lines.size());
}

TEST_P(Entry, UnloadWhileAnotherThreadHoldsTheRuntimeGivesUp) {
    mod->input_call();
    {
        HeldCall tick(*mod);
        host().reset_counters();
        EXPECT_EQ(mod->unload(), -1);
        EXPECT_EQ(host().sleep_calls(), 250u);
        EXPECT_EQ(mod->queue_action("ghost"), queued);
    }
    // Still running: the next tick drains the queue.
    mod->frame();
    EXPECT_TRUE(contains(log_messages(), "no action `ghost` to run"));
    EXPECT_FALSE(contains(log_messages(), "unloaded"));
}

INSTANTIATE_TEST_SUITE_P(Dll, Entry,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
