// Files: the executable's directory, reading with a limit, existence, folders and the
// replacing write, with the game's file imports backed by the Linux file system.
#include "fake_game_imports.h"
#include "module_fixture.h"
#include "runtime/module_state.h"

#include "win32/files.h"
#include "win32/game_imports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mirel::testing {
namespace {

std::string narrow(const char16_t* path) {
    std::string out;
    for (; *path; ++path) out.push_back(*path == u'\\' ? '/' : char(*path));
    return out;
}

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

struct Call {
    std::string function;
    std::string path;
    std::string to;
    std::uint32_t flags = 0;
};
std::vector<Call> g_calls;
bool g_move_fails = false;

MIREL_MSABI std::uint32_t fake_get_file_attributes(const char16_t* path) {
    g_calls.push_back({"GetFileAttributesW", narrow(path)});
    struct stat st;
    if (::stat(narrow(path).c_str(), &st) != 0) return 0xFFFFFFFFu;
    return S_ISDIR(st.st_mode) ? 0x10 : 0x80;
}
MIREL_MSABI std::int32_t fake_create_directory(const char16_t* path, void* security) {
    g_calls.push_back({"CreateDirectoryW", narrow(path), "", security ? 1u : 0u});
    return ::mkdir(narrow(path).c_str(), 0755) == 0;
}
MIREL_MSABI std::int32_t fake_delete_file(const char16_t* path) {
    g_calls.push_back({"DeleteFileW", narrow(path)});
    return ::unlink(narrow(path).c_str()) == 0;
}
MIREL_MSABI std::int32_t fake_move_file_ex(const char16_t* from, const char16_t* to,
                                           std::uint32_t flags) {
    g_calls.push_back({"MoveFileExW", narrow(from), narrow(to), flags});
    if (g_move_fails) return 0;
    return std::rename(narrow(from).c_str(), narrow(to).c_str()) == 0;
}

std::vector<std::string> called(const std::string& function) {
    std::vector<std::string> paths;
    for (const Call& c : g_calls)
        if (c.function == function) paths.push_back(c.path);
    return paths;
}

class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls.clear();
        g_move_fails = false;
        host().fail_writes_after(-1);
        host().fail_reads_after(-1);
        host().fail_flushes(false);
        host().set_exe_path_override({});
        dir_ = host().game_dir() + "files-test/";
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        install(0, &fake_get_file_attributes);
        install(1, &fake_create_directory);
        install(2, &fake_delete_file);
        install(3, &fake_move_file_ex);
    }
    void TearDown() override {
        host().fail_writes_after(-1);
        host().fail_reads_after(-1);
        host().set_exe_path_override({});
        std::filesystem::remove_all(dir_);
    }

    template <typename Fn>
    void install(std::size_t index, Fn* fn) {
        game.set_slot(FakeGameImports::measured_slot(index), reinterpret_cast<void*>(fn));
    }
    // A game table like the measured build's, with some functions missing.
    void publish_table_without(const std::vector<std::size_t>& missing) {
        std::uint32_t offsets[12];
        for (std::size_t i = 0; i < 12; ++i) offsets[i] = FakeGameImports::measured_slot(i);
        for (std::size_t i : missing) offsets[i] = 0;
        game.publish_game_table(offsets);
    }

    std::u16string path(const std::string& name) const { return wide(dir_ + name); }

    FakeGameImports game;
    std::string dir_;
};

std::string text_of(const files::WidePath& p) {
    std::string out;
    for (char16_t c : p) {
        if (!c) break;
        out.push_back(char(c));
    }
    return out;
}

TEST_F(FilesTest, ExeDirIsTheTextUpToTheLastSeparator) {
    struct Case {
        std::u16string exe;
        std::string dir;
    };
    const std::u16string long_dir = u"C:\\" + std::u16string(507, u'd') + u"\\";
    const Case cases[] = {
        {u"C:\\Games\\Title\\Game.exe", "C:\\Games\\Title\\"},
        {u"C:\\Games/Title\\bin/Game.exe", "C:\\Games/Title\\bin/"},
        {u"Game.exe", ""},
        {long_dir + u"Game.exe", std::string(long_dir.begin(), long_dir.end())}, // 519 characters
        {long_dir + u"Game.exe1", ""},                                           // 520: cut
        {long_dir + u"Game.exe12", ""},
    };
    ASSERT_EQ((long_dir + u"Game.exe").size(), 519u);
    for (const Case& c : cases) {
        host().set_exe_path_override(c.exe);
        files::WidePath dir = files::exe_dir();
        EXPECT_EQ(text_of(dir), c.dir) << c.exe.size();
        ASSERT_FALSE(dir.empty());
        EXPECT_EQ(dir.back(), 0);
    }
}

TEST_F(FilesTest, JoinAddsNoSeparatorAndKeepsTheNameWhole) {
    files::WidePath dir;
    for (char16_t c : u"C:\\Game\\") dir.push(c);
    EXPECT_EQ(text_of(files::join(dir, "mods\\x.log")), "C:\\Game\\mods\\x.log");
    files::WidePath with_nul = files::join(dir, Str("a\0b", 3));
    ASSERT_EQ(with_nul.size(), std::size_t(8 + 3 + 1));
    EXPECT_EQ(with_nul[9], char16_t(0xFFFD)); // the name can't end early
}

std::string bytes_of(const Vec<u8>& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST_F(FilesTest, ReadFileReadsWholeFilesAndRefusesLongerOnes) {
    struct Case {
        std::size_t size;
        std::size_t limit;
        bool whole;
    };
    const Case cases[] = {
        {70000, 65536, false},
        {65536, 65536, true},
        {65537, 65536, false},
        {70000, 100000, true},
        {1000, 1000, true},
        {1025, 1024, false},
        {files::read_chunk + 1, files::read_chunk, false}, // a chunk and a byte
        {3 * files::read_chunk, 3 * files::read_chunk, true},
        {0, 0, true},
        {1, 0, false},
    };
    for (const Case& c : cases) {
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = char('a' + (i * 7) % 26);
        sim::write_text_file(dir_ + "file.txt", content);
        Result<Vec<u8>> read = files::read_file(path("file.txt").c_str(), c.limit);
        ASSERT_EQ(read.ok(), c.whole) << c.size << " of " << c.limit;
        if (c.whole)
            EXPECT_EQ(bytes_of(read.value()), content) << c.size;
        else
            EXPECT_EQ(read.error(), files::too_large) << c.size;
    }
    Result<Vec<u8>> missing = files::read_file(path("missing.txt").c_str(), 100);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), Error::not_found());
}

// A read that fails part-way must not pass for a shorter file.
TEST_F(FilesTest, ReadFileReportsAReadThatFailsPartWay) {
    sim::write_text_file(dir_ + "file.txt", std::string(5 * files::read_chunk - 100, 'x'));
    // Five reads hold the file in whole chunks; the sixth finds the end.
    for (long reads_that_work : {0L, 1L, 5L}) {
        host().fail_reads_after(reads_that_work);
        Result<Vec<u8>> read = files::read_file(path("file.txt").c_str(), 1u << 20);
        ASSERT_FALSE(read.ok()) << reads_that_work;
        EXPECT_EQ(read.error(), files::read_failed) << reads_that_work;
    }
    host().fail_reads_after(6);
    EXPECT_TRUE(files::read_file(path("file.txt").c_str(), 1u << 20).ok());
}

// A settings file near the 16 MiB limit is read at start-up inside the game's frame: the
// buffer must grow geometrically, not once per chunk.
TEST_F(FilesTest, ReadFileOfSeveralMegabytesAllocatesLogarithmically) {
    std::string content(4u << 20, 'x');
    sim::write_text_file(dir_ + "large.toml", content);
    host().reset_counters();
    Result<Vec<u8>> read = files::read_file(path("large.toml").c_str(), 16u << 20);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value().size(), content.size());
    EXPECT_LT(host().allocations(), 40u);
}

TEST_F(FilesTest, FileExistsThroughTheGamesAttributes) {
    sim::write_text_file(dir_ + "here.txt", "x");
    EXPECT_TRUE(files::file_exists(path("here.txt").c_str()));
    EXPECT_TRUE(files::file_exists(path("").c_str())); // a folder exists too
    EXPECT_FALSE(files::file_exists(path("gone.txt").c_str()));
    EXPECT_EQ(called("GetFileAttributesW").size(), 3u);

    module::recreate_state_for_tests();
    publish_table_without({0});
    EXPECT_FALSE(files::file_exists(path("here.txt").c_str()));
}

TEST_F(FilesTest, EnsureDirectoryCreatesOnlyTheLastComponentOnce) {
    EXPECT_TRUE(files::ensure_directory(path("mods").c_str()).ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir_ + "mods"));
    ASSERT_EQ(called("CreateDirectoryW"), std::vector<std::string>{dir_ + "mods"});
    EXPECT_EQ(g_calls[1].flags, 0u); // no security attributes

    g_calls.clear();
    EXPECT_TRUE(files::ensure_directory(path("mods").c_str()).ok());
    EXPECT_TRUE(called("CreateDirectoryW").empty());

    g_calls.clear();
    Status nested = files::ensure_directory(path("a\\b").c_str()); // a is missing
    ASSERT_FALSE(nested.ok());
    EXPECT_EQ(nested.error(), files::folder_not_made);
    EXPECT_EQ(called("CreateDirectoryW").size(), 1u);

    sim::write_text_file(dir_ + "plain", "x");
    Status plain = files::ensure_directory(path("plain").c_str());
    ASSERT_FALSE(plain.ok());
    EXPECT_EQ(plain.error(), files::folder_not_made);
}

TEST_F(FilesTest, EnsureDirectoryWithoutTheGamesFunctions) {
    std::filesystem::create_directories(dir_ + "exists");
    publish_table_without({1});
    Status made = files::ensure_directory(path("new").c_str());
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(), files::no_folder_functions);
    EXPECT_TRUE(files::ensure_directory(path("exists").c_str()).ok()); // nothing to create
    EXPECT_FALSE(std::filesystem::exists(dir_ + "new"));

    module::recreate_state_for_tests();
    publish_table_without({0});
    Status seen = files::ensure_directory(path("exists").c_str());
    ASSERT_FALSE(seen.ok());
    EXPECT_EQ(seen.error(), files::no_folder_functions);
}

TEST_F(FilesTest, WriteReplacingMovesTheTemporaryFileOver) {
    sim::write_text_file(dir_ + "store.txt", "old contents that are longer");
    std::u16string p = path("store.txt");
    EXPECT_TRUE(files::write_replacing(p.c_str(), "new").ok());
    EXPECT_EQ(sim::read_text_file(dir_ + "store.txt"), "new");
    EXPECT_FALSE(sim::file_exists(dir_ + "store.txt.tmp"));
    ASSERT_EQ(called("MoveFileExW").size(), 1u);
    const Call& move = g_calls.back();
    EXPECT_EQ(move.path, dir_ + "store.txt.tmp");
    EXPECT_EQ(move.to, dir_ + "store.txt");
    EXPECT_EQ(move.flags, 9u); // replace existing, write through
    EXPECT_TRUE(called("DeleteFileW").empty());

    EXPECT_TRUE(files::write_replacing(p.c_str(), "").ok());
    EXPECT_EQ(sim::read_text_file(dir_ + "store.txt"), "");
}

// Saved data is never emptied: when the temporary file or the move fails, a file that exists
// stays as it was; only one that is not there yet is written directly.
TEST_F(FilesTest, WriteReplacingKeepsTheOldFileWhenAStepFails) {
    struct Case {
        const char* what;
        std::vector<std::size_t> missing;
        bool move_fails;
        bool tmp_is_a_folder;
        bool writes_fail;
        bool flushes_fail;
    };
    const Case cases[] = {
        {"no MoveFileExW in the game table", {3}, false, false, false, false},
        {"the move fails", {}, true, false, false, false},
        {"the temporary file can't be created", {}, false, true, false, false},
        {"no MoveFileExW nor DeleteFileW", {2, 3}, false, false, false, false},
        {"every write fails", {}, false, false, true, false},
        {"every flush fails", {}, false, false, false, true},
    };
    for (const Case& c : cases) {
        for (bool exists : {true, false}) {
            SetUp();
            module::recreate_state_for_tests();
            link::record(&MIREL_LINK);
            publish_table_without(c.missing);
            g_move_fails = c.move_fails;
            if (exists) sim::write_text_file(dir_ + "store.txt", "old");
            if (c.tmp_is_a_folder) std::filesystem::create_directories(dir_ + "store.txt.tmp");
            if (c.writes_fail) host().fail_writes_after(0);
            host().fail_flushes(c.flushes_fail);
            bool nothing_written = c.writes_fail || c.flushes_fail;
            std::u16string p = path("store.txt");
            std::string what = std::string(c.what) + (exists ? ", file there" : ", no file yet");

            Status write = files::write_replacing(p.c_str(), "fresh");
            host().fail_flushes(false);
            if (exists) {
                ASSERT_FALSE(write.ok()) << what;
                EXPECT_EQ(write.error(), files::write_failed) << what;
                EXPECT_EQ(sim::read_text_file(dir_ + "store.txt"), "old") << what;
            } else if (nothing_written) {
                ASSERT_FALSE(write.ok()) << what;
                // The file it made is taken away again.
                EXPECT_FALSE(sim::file_exists(dir_ + "store.txt")) << what;
            } else {
                EXPECT_TRUE(write.ok()) << what;
                EXPECT_EQ(sim::read_text_file(dir_ + "store.txt"), "fresh") << what;
            }
            bool can_delete = std::find(c.missing.begin(), c.missing.end(), 2) == c.missing.end();
            std::vector<std::string> deleted;
            if (can_delete) deleted.push_back(dir_ + "store.txt.tmp");
            if (can_delete && nothing_written && !exists) deleted.push_back(dir_ + "store.txt");
            EXPECT_EQ(called("DeleteFileW"), deleted) << what;
            if (can_delete && !c.tmp_is_a_folder) {
                EXPECT_FALSE(sim::file_exists(dir_ + "store.txt.tmp")) << what;
            }
        }
    }
}

// Killed at any moment while it writes, the file is its old text or its new one: the process
// may die inside the temporary write or the move, never inside a write to the file itself.
TEST_F(FilesTest, WriteReplacingKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    const std::string old_text(48 * 1024, 'o');
    const std::string new_text(80 * 1024, 'n');
    for (bool tmp_blocked : {true, false}) {
        for (int kill = 0; kill < 40; ++kill) {
            std::filesystem::remove_all(dir_ + "store.txt.tmp");
            sim::write_text_file(dir_ + "store.txt", old_text);
            if (tmp_blocked) std::filesystem::create_directories(dir_ + "store.txt.tmp");
            std::u16string p = path("store.txt");
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (;;)
                    (void)files::write_replacing(p.c_str(), Str(new_text.data(), new_text.size()));
            }
            ::usleep(useconds_t(200 + 250 * kill));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            std::string left = sim::read_text_file(dir_ + "store.txt");
            if (tmp_blocked) {
                // Nothing can be moved over it, so it is never touched.
                ASSERT_TRUE(left == old_text) << "kill " << kill << ": " << left.size() << " bytes";
            } else {
                ASSERT_TRUE(left == old_text || left == new_text)
                    << "kill " << kill << ": " << left.size() << " bytes";
            }
        }
    }
}

TEST_F(FilesTest, WriteReplacingReportsAFailedWrite) {
    sim::write_text_file(dir_ + "store.txt", "old");
    host().fail_writes_after(0);
    Status write = files::write_replacing(path("store.txt").c_str(), "fresh");
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.error(), files::write_failed);
    EXPECT_EQ(write.error().text().view(), Str("file error: can't write the file"));
    EXPECT_TRUE(called("MoveFileExW").empty());
    EXPECT_EQ(called("DeleteFileW").size(), 1u);
    EXPECT_EQ(sim::read_text_file(dir_ + "store.txt"), "old");
}

} // namespace
} // namespace mirel::testing
