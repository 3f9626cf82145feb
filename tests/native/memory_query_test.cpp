// What the game's VirtualQueryEx reports about a region, and when there is no answer.
#include "fake_game_imports.h"
#include "runtime/module_state.h"

#include "win32/game_imports.h"
#include "win32/memory_query.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mirel::testing {
namespace {

// Puts two fake functions into the game's import slots and checks what query_memory makes of their
// replies. g_query carries data both ways: a test sets the returned length and the state in it,
// and the fake stores the arguments it was called with. The answer depends on the returned length,
// while the state decides whether the region counts as committed. The value here is the pseudo
// handle for the current process, all bits set, which must arrive as the first argument.
void* const current_process = reinterpret_cast<void*>(~std::uintptr_t{0});

// The first two fields are what the fake replies with; the others record the last call and how
// many there were.
struct QueryFake {
    std::uint64_t reply = 48;
    std::uint32_t state = 0x1000;
    int calls = 0;
    void* process = nullptr;
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};
// Global because the fakes are plain functions reached through a slot and have no other way to get
// at a test's data.
QueryFake g_query;

MIREL_MSABI void* fake_get_current_process() {
    return current_process;
}

// Fills the record even when the reply is short or zero, so an answer withheld can come from the
// returned length alone.
MIREL_MSABI std::uint64_t fake_virtual_query_ex(void* process, const void* address, void* record,
                                                std::uint64_t size) {
    ++g_query.calls;
    g_query.process = process;
    g_query.address = reinterpret_cast<std::uint64_t>(address);
    g_query.size = size;
    auto* out = static_cast<std::uint8_t*>(record);
    // The type of the value sets how many bytes are written, so each call has to spell out the
    // field's width.
    auto put = [&](std::size_t at, auto value) { std::memcpy(out + at, &value, sizeof(value)); };
    // Rounds down to the 4 KiB page: 0x7FFE1234 becomes 0x7FFE1000.
    put(0, g_query.address & ~std::uint64_t{0xFFF}); // base
    put(8, std::uint64_t{0x10000});                  // allocation base
    // Differs from the current protection at offset 36, so reading the wrong field would show.
    put(16, std::uint32_t{0x40});                    // allocation protection
    put(24, std::uint64_t{0x3000});                  // region size
    put(32, g_query.state);
    put(36, std::uint32_t{0x04}); // read-write
    put(40, std::uint32_t{0x20000});
    return g_query.reply;
}

class MemoryQuery : public ::testing::Test {
  protected:
    void SetUp() override {
        g_query = {};
        game.set_slot(FakeGameImports::measured_slot(8),
                      reinterpret_cast<void*>(&fake_virtual_query_ex));
        game.set_slot(FakeGameImports::measured_slot(9),
                      reinterpret_cast<void*>(&fake_get_current_process));
    }
    FakeGameImports game;
};

TEST_F(MemoryQuery, ReplyLengthAndState) {
    struct Case {
        std::uint64_t reply;
        std::uint32_t state;
        bool answer;
        bool committed;
    };
    // Forty bytes reach just past the protection, at offsets 36 to 39, so 40 is enough and 39 is
    // not. Reserved (0x2000) and free (0x10000) regions still give an answer, but not a committed
    // one.
    const Case cases[] = {
        {48, 0x1000, true, true},  {40, 0x1000, true, true},  {39, 0x1000, false, false},
        {0, 0x1000, false, false}, {48, 0x2000, true, false}, {48, 0x10000, true, false},
    };
    for (const Case& c : cases) {
        g_query.reply = c.reply;
        g_query.state = c.state;
        Optional<win32::MemoryRegion> answer = win32::query_memory(0x7FFE1234);
        ASSERT_EQ(answer.has_value(), c.answer) << c.reply;
        EXPECT_EQ(g_query.process, current_process);
        EXPECT_EQ(g_query.address, 0x7FFE1234u);
        EXPECT_EQ(g_query.size, 48u);
        // Without an answer there is no region to take out of the Optional.
        if (!c.answer) continue;
        win32::MemoryRegion region = answer.value();
        EXPECT_EQ(region.base, 0x7FFE1000u);
        EXPECT_EQ(region.size, 0x3000u);
        EXPECT_EQ(region.protection, 0x04u);
        EXPECT_EQ(region.committed, c.committed) << c.state;
    }
}

TEST_F(MemoryQuery, MissingFunctionGivesNoAnswer) {
    for (std::size_t missing : {8, 9}) {
        // Run again on each pass to put back the slot that the pass before emptied and to zero the
        // call count.
        SetUp();
        game.set_slot(FakeGameImports::measured_slot(missing), nullptr);
        // Builds the module state anew after the slot is emptied, so that nothing it held from
        // before can stand in for the missing function.
        module::recreate_state_for_tests();
        EXPECT_FALSE(win32::query_memory(0x1000).has_value()) << missing;
        EXPECT_EQ(g_query.calls, 0);
    }
}

} // namespace
} // namespace mirel::testing
