// Functions read from the game's import slots: the game table, the measured build's table,
// the kept answers.
#include "fake_game_imports.h"
#include "runtime/module_state.h"

#include "win32/game_imports.h"

#include <gtest/gtest.h>

namespace mirel::testing {
namespace {

using win32::resolve_game_import;

constexpr std::size_t find_close = 6;

void* resolve(const char* name) {
    return resolve_game_import(Str::from_cstr(name));
}
void* fake_function(std::size_t i, std::uint64_t family) {
    return reinterpret_cast<void*>(family + 0x10 * i);
}

class GameImports : public ::testing::Test {
  protected:
    static constexpr std::uint64_t measured_family = 0x700000, table_family = 0x900000;

    // Fills the measured build's slots and those of a game table at other offsets.
    void fill_both_tables() {
        for (std::size_t i = 0; i < 12; ++i) {
            game.set_slot(FakeGameImports::measured_slot(i), fake_function(i, measured_family));
            table_offsets[i] = FakeGameImports::first_offset + 8 * std::uint32_t(i);
            game.set_slot(table_offsets[i], fake_function(i, table_family));
        }
    }

    FakeGameImports game;
    std::uint32_t table_offsets[12] = {};
};

TEST_F(GameImports, MeasuredBuildUsesItsKnownSlots) {
    fill_both_tables();
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(resolve(FakeGameImports::names[i]), fake_function(i, measured_family))
            << FakeGameImports::names[i];
}

TEST_F(GameImports, OtherBuildWithoutGameTableHasNone) {
    fill_both_tables();
    MIREL_LINK.build_stamp = measured_build_stamp + 1;
    for (const char* name : FakeGameImports::names) EXPECT_EQ(resolve(name), nullptr) << name;
}

TEST_F(GameImports, GameTableOffsetsWinOverTheBuild) {
    fill_both_tables();
    MIREL_LINK.build_stamp = 0x12345678; // the table does not depend on the build
    game.publish_game_table(table_offsets);
    for (std::size_t i = 0; i < 12; ++i) {
        // FindClose has a slot in the table but is never looked up through it.
        void* expected = i == find_close ? nullptr : fake_function(i, table_family);
        EXPECT_EQ(resolve(FakeGameImports::names[i]), expected) << FakeGameImports::names[i];
    }
}

TEST_F(GameImports, EmptyTableEntryOrEmptySlotIsUnavailable) {
    fill_both_tables();
    table_offsets[3] = 0;                     // MoveFileExW: no slot
    game.set_slot(table_offsets[0], nullptr); // GetFileAttributesW: the loader left it empty
    game.publish_game_table(table_offsets);
    EXPECT_EQ(resolve("MoveFileExW"), nullptr);
    EXPECT_EQ(resolve("GetFileAttributesW"), nullptr);
    EXPECT_EQ(resolve("CreateDirectoryW"), fake_function(1, table_family));
}

TEST_F(GameImports, ZeroImageBaseReadsNothing) {
    fill_both_tables();
    MIREL_LINK.game_base = 0; // a read would land at the bare offset
    EXPECT_EQ(resolve("VirtualAlloc"), nullptr);
    game.publish_game_table(table_offsets);
    EXPECT_EQ(resolve("VirtualQueryEx"), nullptr);
}

TEST_F(GameImports, AnswersAreKeptAndUnavailableIsFinal) {
    fill_both_tables();
    std::uint32_t move_slot = FakeGameImports::measured_slot(3);
    std::uint32_t delete_slot = FakeGameImports::measured_slot(2);
    game.set_slot(delete_slot, nullptr);
    EXPECT_EQ(resolve("MoveFileExW"), fake_function(3, measured_family));
    EXPECT_EQ(resolve("DeleteFileW"), nullptr);

    game.set_slot(move_slot, fake_function(3, table_family));
    game.set_slot(delete_slot, fake_function(2, table_family));
    EXPECT_EQ(resolve("MoveFileExW"), fake_function(3, measured_family));
    EXPECT_EQ(resolve("DeleteFileW"), nullptr);

    module::recreate_state_for_tests();
    EXPECT_EQ(resolve("MoveFileExW"), fake_function(3, table_family));
    EXPECT_EQ(resolve("DeleteFileW"), fake_function(2, table_family));
}

TEST_F(GameImports, NamesMatchByteForByte) {
    fill_both_tables();
    for (const char* name :
         {"getfileattributesw", "GetFileAttributes", "GetFileAttributesWx", "", "GetModuleHandleW"})
        EXPECT_EQ(resolve(name), nullptr) << name;
}

TEST_F(GameImports, FailedLinkCheckFindsNothingAndKeepsNothing) {
    fill_both_tables();
    MIREL_LINK.ready = 0;
    EXPECT_EQ(resolve("VirtualAlloc"), nullptr);
    MIREL_LINK.ready = 1;
    EXPECT_EQ(resolve("VirtualAlloc"), fake_function(7, measured_family));
}

} // namespace
} // namespace mirel::testing
