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
        rt_test::connect_link();
        module::recreate_state_for_tests();
        host().renew_game_dir();
    }
    void TearDown() override {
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
    EXPECT_EQ(files::write_replacing(path("store.txt").data(), "new contents"), nullptr);
    EXPECT_EQ(read("store.txt"), "new contents");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "store.txt.tmp"));
}

TEST_F(RealFiles, WithoutMoveFileExTheTemporaryIsDeletedAndTheTargetWrittenDirectly) {
    e2e::GameImportsStandIn game;
    game.drop("MoveFileExW");
    use(game);
    sim::write_text_file(host().game_dir() + "store.txt", "old");
    EXPECT_EQ(files::write_replacing(path("store.txt").data(), "direct"), nullptr);
    EXPECT_EQ(read("store.txt"), "direct");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "store.txt.tmp"));
}

TEST_F(RealFiles, FoldersAreCreatedOnceAndFilesSeen) {
    e2e::GameImportsStandIn game;
    use(game);
    EXPECT_FALSE(files::file_exists(path("mods").data()));
    EXPECT_TRUE(files::ensure_directory(path("mods").data()));
    EXPECT_TRUE(files::ensure_directory(path("mods").data()));
    EXPECT_TRUE(files::file_exists(path("mods").data()));
    sim::write_text_file(host().game_dir() + "plain", "x");
    EXPECT_FALSE(files::ensure_directory(path("plain").data())); // a file is not a folder
}

TEST_F(RealFiles, WithoutAGameTableOrBaseTheFolderFunctionsAreUnavailable) {
    MIREL_LINK.build_stamp = 0x1234; // not the build whose slots are known
    EXPECT_FALSE(files::ensure_directory(path("mods").data()));
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "mods"));
}

} // namespace
