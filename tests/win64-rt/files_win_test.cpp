// File services against real kernel32 functions reached through game import slots.
#include "host/host.h"
#include "host/link_layout.h"
#include "host/mod_copy.h"
#include "rt_fixture.h"
#include "runtime/module_state.h"
#include "sys/link.h"
#include "sys/utf8.h"
#include "win32/files.h"
#include "win32/game_imports.h"

#include "../win64/game_imports_stand_in.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using namespace mirel;

using rt_test::host;

class RealFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        host().fail_reads_after(-1);
        host().fail_writes_after(-1);
        rt_test::connect_link();
        module::recreate_state_for_tests();
        host().renew_game_dir();
    }
    void TearDown() override {
        host().fail_reads_after(-1);
        host().fail_writes_after(-1);
        MIREL_LINK.game_base = 0;
        module::recreate_state_for_tests();
    }
    void use(const e2e::GameImportsStandIn& game) {
        MIREL_LINK.game_base = game.base();
        link::check_game_table(reinterpret_cast<u64>(game.table()));
    }
    files::WidePath path(const char* name) {
        return files::join(files::exe_dir(), Str::from_cstr(name));
    }
    std::string read(const std::string& name) {
        return sim::read_text_file(host().game_dir() + name);
    }
};

TEST_F(RealFiles, ReplacesThroughATemporaryFileAndAMove) {
    e2e::GameImportsStandIn game;
    use(game);
    sim::write_text_file(host().game_dir() + "store.txt", "old");
    EXPECT_TRUE(files::write_replacing(path("store.txt").data(), "new contents").ok());
    EXPECT_EQ(read("store.txt"), "new contents");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "store.txt.tmp"));
}

// Without a move nothing may be written into a file that holds data; a new one is created.
TEST_F(RealFiles, WithoutMoveFileExAnExistingFileIsKeptAndOnlyANewOneWritten) {
    e2e::GameImportsStandIn game;
    game.drop("MoveFileExW");
    use(game);
    sim::write_text_file(host().game_dir() + "store.txt", "old");
    Status kept = files::write_replacing(path("store.txt").data(), "direct");
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error(), files::write_failed);
    EXPECT_EQ(read("store.txt"), "old");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "store.txt.tmp"));

    EXPECT_TRUE(files::write_replacing(path("new.txt").data(), "direct").ok());
    EXPECT_EQ(read("new.txt"), "direct");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "new.txt.tmp"));
}

// A write that fails part-way, as on a full disk, leaves the file as it was.
TEST_F(RealFiles, AFailedWriteLeavesTheFileAsItWas) {
    e2e::GameImportsStandIn game;
    use(game);
    sim::write_text_file(host().game_dir() + "store.txt", "old");
    host().fail_writes_after(0);
    Status kept = files::write_replacing(path("store.txt").data(), "new contents");
    Status made = files::write_replacing(path("new.txt").data(), "new contents");
    host().fail_writes_after(-1);
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(read("store.txt"), "old");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "store.txt.tmp"));
    ASSERT_FALSE(made.ok());
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "new.txt"));
}

TEST_F(RealFiles, FoldersAreCreatedOnceAndFilesSeen) {
    e2e::GameImportsStandIn game;
    use(game);
    EXPECT_FALSE(files::file_exists(path("mods").data()));
    EXPECT_TRUE(files::ensure_directory(path("mods").data()).ok());
    EXPECT_TRUE(files::ensure_directory(path("mods").data()).ok());
    EXPECT_TRUE(files::file_exists(path("mods").data()));
    sim::write_text_file(host().game_dir() + "plain", "x");
    Status plain = files::ensure_directory(path("plain").data());
    ASSERT_FALSE(plain.ok()); // a file is not a folder
    EXPECT_EQ(plain.error(), files::folder_not_made);
}

TEST_F(RealFiles, WithoutAGameTableOrBaseTheFolderFunctionsAreUnavailable) {
    MIREL_LINK.build_stamp = 0x1234; // not the build whose slots are known
    Status made = files::ensure_directory(path("mods").data());
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(), files::no_folder_functions);
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "mods"));
}

// kernel32's ReadFile reports the end of a file as success with 0 bytes; a file exactly at
// the limit is whole, one byte more is refused, and a failing read is not a short file.
TEST_F(RealFiles, ReadsWholeFilesOnlyAndReportsFailedReads) {
    sim::write_text_file(host().game_dir() + "exact.toml", std::string(65536, 'e'));
    sim::write_text_file(host().game_dir() + "over.toml", std::string(65537, 'o'));
    Result<Vec<u8>> exact = files::read_file(path("exact.toml").data(), 65536);
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact.value().size(), 65536u);
    Result<Vec<u8>> over = files::read_file(path("over.toml").data(), 65536);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), files::too_large);

    host().fail_reads_after(1); // the read after the first chunk fails
    Result<Vec<u8>> cut = files::read_file(path("exact.toml").data(), 65536);
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error(), files::read_failed);

    Result<Vec<u8>> missing = files::read_file(path("missing.toml").data(), 65536);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), Error::not_found());
}

} // namespace
