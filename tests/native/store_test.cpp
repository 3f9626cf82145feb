// A mod's store in the running module: typed reads of a hand-edited file, the quiet second
// before a write, keys that could not come back, failed writes tried again with a growing
// pause, the write at unload, a file that can't be read is never written over, and a write
// that fails, also on a full disk, leaves the saved file as it was.
#include "module_fixture.h"

#include "mirel/mod.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

// The mod's callbacks are lambdas without captures, so a test hands them its work through these
// globals. They outlive a single test and have to be cleared between tests.
std::function<void(ModContext&)> g_step;
std::function<void(ModContext&)> g_on_unload;

void keeper_setup(ModDefinition& mod) {
    mod.add_action("step", [](ModContext& ctx) -> Status {
        // Calling an empty `std::function` throws, so a callback with no work set just reports
        // success.
        if (g_step) g_step(ctx);
        return {};
    });
    mod.on_unload([](ModContext& ctx) -> Status {
        if (g_on_unload) g_on_unload(ctx);
        return {};
    });
}
constexpr ModEntry keeper_mod = {"keeper", "1.0", &keeper_setup};

// `restart()` sets the clock back to this value too, so the times a test uses after a restart
// count from here again, not from the last tick.
constexpr std::uint64_t started_ms = 5000;

Str view_of(const std::string& s) {
    return Str(s.data(), s.size());
}

// Turns the module's optional into the standard one, so that the tests can compare it with
// `std::nullopt` or a plain number.
std::optional<std::int64_t> int_of(ModContext& ctx, const char* key) {
    Optional<i64> value = ctx.store().get_int(Str::from_cstr(key));
    return value ? std::optional<std::int64_t>(value.value()) : std::nullopt;
}
std::optional<std::uint64_t> uint_of(ModContext& ctx, const char* key) {
    Optional<u64> value = ctx.store().get_uint(Str::from_cstr(key));
    return value ? std::optional<std::uint64_t>(value.value()) : std::nullopt;
}
// Text is read as a `Result`, not an optional. `std::nullopt` is meant to stand for "not found"
// alone, so another error fails the test here.
std::optional<std::string> text_of(ModContext& ctx, const char* key) {
    Result<String> value = ctx.store().get_text(Str::from_cstr(key));
    if (!value) {
        EXPECT_EQ(value.error(), Error::not_found()) << key;
        return std::nullopt;
    }
    return std::string(value.value().data(), value.value().size());
}
std::optional<bool> bool_of(ModContext& ctx, const char* key) {
    Optional<bool> value = ctx.store().get_bool(Str::from_cstr(key));
    return value ? std::optional<bool>(value.value()) : std::nullopt;
}

class StoreTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &keeper_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        // The hooks are cleared before `start()` makes the first input call, so no step left by an
        // earlier test can run in it.
        g_step = {};
        g_on_unload = {};
        start();
    }
    void TearDown() override {
        // Steps may refer to locals of a test that has ended. They are dropped before the base
        // class tears down, so nothing called from there can reach them.
        g_step = {};
        g_on_unload = {};
        ModuleTest::TearDown();
    }

    // The folders and the clock are in place before the input call, so the mod's first tick
    // already sees both. The store file is not read yet; that waits for its first use.
    void start() {
        mod.use_game_folders(folders);
        host().set_time_ms(started_ms);
        mod.input_call();
    }
    // The module dropped and loaded again, as a hot-reload host or a new game session does.
    void restart() {
        // The order matters: the unload runs on the old state and writes pending changes, and only
        // then is that state replaced. What the next copy knows of the store it has to read from
        // the file.
        EXPECT_EQ(mod.unload(), module::unloaded);
        module::recreate_state_for_tests(&keeper_mod);
        mod.connect();
        start();
    }
    // Runs `step` inside one of the mod's action handlers, in the tick at `ms`.
    void at(std::uint64_t ms, std::function<void(ModContext&)> step) {
        // The action is only queued here and runs during the input call in `tick_at()`. It has
        // finished and is cleared before this returns, so a step may capture the test's locals by
        // reference.
        g_step = std::move(step);
        ASSERT_EQ(mod.queue_action("step"), module::queued);
        tick_at(ms);
        g_step = {};
    }
    // The clock moves only when a test sets it, so a write that falls due between two ticks
    // happens at the later one.
    void tick_at(std::uint64_t ms) {
        host().set_time_ms(ms);
        mod.input_call();
    }

    std::string store_path() const { return game_path("mods/keeper/store.txt"); }
    bool stored() const { return sim::file_exists(store_path()); }
    std::string store_text() const { return sim::read_text_file(store_path()); }
    // The mod is already started when a test calls this, but its store is read at first use. A
    // file put here before the first step that touches the store is therefore the one it reads.
    void write_store(const std::string& text) {
        sim::make_directory(game_path("mods/keeper"));
        sim::write_text_file(store_path(), text);
    }
    // Other log lines are left out, so a test can compare the store's messages as a whole list, in
    // order. `rfind` with position 0 only tests the start of the line.
    std::vector<std::string> store_lines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log_messages())
            if (line.rfind("store: ", 0) == 0) lines.push_back(line);
        return lines;
    }

    sim::GameFolders folders;
};

TEST_F(StoreTest, TypedReadsOfAHandEditedStore) {
    write_store("# Mirel store 1\n"
                "spaced\t 42 \nsplit\t4 2\nplus\t+7\nmin\t-9223372036854775808\n"
                "max\t9223372036854775807\nover\t9223372036854775808\n"
                "under\t-9223372036854775809\nsign\t-\nempty\t\nhex\t0x10\n"
                "yes\tYes\noff\t OFF\none\t1\nmaybe\tmaybe\n"
                "no tab here\n\\q\tbad escape\n");
    tick_at(6000);
    // A mod that has not used its store yet has not read it.
    EXPECT_TRUE(store_lines().empty());

    // `over` is one above the largest signed number and `under` one below the smallest: both give
    // no value instead of wrapping or being cut to the limit. Blanks around a number are allowed,
    // blanks inside it are not.
    const std::pair<const char*, std::optional<std::int64_t>> ints[] = {
        {"spaced", 42},
        {"split", std::nullopt},
        {"plus", 7},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"max", std::numeric_limits<std::int64_t>::max()},
        {"over", std::nullopt},
        {"under", std::nullopt},
        {"sign", std::nullopt},
        {"empty", std::nullopt},
        {"hex", std::nullopt},
        {"yes", std::nullopt},
        {"absent", std::nullopt},
    };
    // Words count without regard to case and with blanks around them, so `Yes` is true and ` OFF`
    // is false. A number other than the accepted `1`, such as 42, is no boolean.
    const std::pair<const char*, std::optional<bool>> bools[] = {
        {"yes", true},           {"off", false},           {"one", true},
        {"maybe", std::nullopt}, {"spaced", std::nullopt}, {"absent", std::nullopt},
    };
    // The same text can be readable as one type and not another: `over` is 2^63, which fits
    // unsigned but not signed, while `min` is negative and has no unsigned value.
    const std::pair<const char*, std::optional<std::uint64_t>> uints[] = {
        {"spaced", 42},
        {"plus", 7},
        {"max", 9223372036854775807u},
        {"over", 9223372036854775808u},
        {"min", std::nullopt},
        {"split", std::nullopt},
        {"sign", std::nullopt},
        {"empty", std::nullopt},
        {"hex", std::nullopt},
        {"absent", std::nullopt},
    };
    // Text comes back untrimmed and whatever it holds.
    const std::pair<const char*, std::optional<std::string>> texts[] = {
        {"spaced", " 42 "}, {"split", "4 2"},         {"empty", ""},
        {"yes", "Yes"},     {"absent", std::nullopt},
    };
    // The reads come before the one change, so they all see the file's own values. That change at
    // 7000 makes the write due at 8000.
    at(7000, [&](ModContext& ctx) {
        for (const auto& [key, expected] : ints) EXPECT_EQ(int_of(ctx, key), expected) << key;
        for (const auto& [key, expected] : uints) EXPECT_EQ(uint_of(ctx, key), expected) << key;
        for (const auto& [key, expected] : texts) EXPECT_EQ(text_of(ctx, key), expected) << key;
        for (const auto& [key, expected] : bools) EXPECT_EQ(bool_of(ctx, key), expected) << key;
        EXPECT_TRUE(ctx.store().set_uint("plus", 8));
    });
    // The two lines are the one without a TAB and the one with `\q`. The warning appears once,
    // however many reads follow.
    EXPECT_EQ(store_lines(),
              std::vector<std::string>{"store: 2 unreadable line(s) in store.txt ignored"});

    // The rewrite keeps every readable pair where it was, even the values no getter reads,
    // and drops the unreadable lines.
    tick_at(8000);
    // `plus` changes from `+7` to `8` on its own line. Values that were not set keep their exact
    // text, such as the blanks around 42.
    EXPECT_EQ(store_text(), "# Mirel store 1\n"
                            "spaced\t 42 \nsplit\t4 2\nplus\t8\nmin\t-9223372036854775808\n"
                            "max\t9223372036854775807\nover\t9223372036854775808\n"
                            "under\t-9223372036854775809\nsign\t-\nempty\t\nhex\t0x10\n"
                            "yes\tYes\noff\t OFF\none\t1\nmaybe\tmaybe\n");
}

TEST_F(StoreTest, WrittenOnceChangesHaveBeenQuietForASecond) {
    // A fresh game folder: not even `mods` exists yet.
    ASSERT_FALSE(sim::file_exists(game_path("mods")));
    at(10000, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_uint("a", 1)); });
    // This second change starts the quiet second again: the write moves from 11000 to 11600, so
    // the tick at 11599 must not write yet.
    at(10600, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_bool("b", true)); });
    tick_at(11599);
    EXPECT_FALSE(stored());
    tick_at(11600);
    EXPECT_EQ(store_text(), "# Mirel store 1\na\t1\nb\ttrue\n");

    // Written once: nothing more until the next change.
    std::remove(store_path().c_str());
    tick_at(13000);
    EXPECT_FALSE(stored());

    // The same value again is still a change.
    at(14000, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_uint("a", 1)); });
    tick_at(15000);
    EXPECT_EQ(store_text(), "# Mirel store 1\na\t1\nb\ttrue\n");

    // Removing what is not there changes nothing; removing what is does.
    std::remove(store_path().c_str());
    at(16000, [](ModContext& ctx) { ctx.store().remove("absent"); });
    tick_at(17000);
    EXPECT_FALSE(stored());
    // With `a` gone, `b` moves up to the first line and the new key `c` goes to the end.
    at(18000, [](ModContext& ctx) {
        ctx.store().remove("a");
        EXPECT_TRUE(ctx.store().set_uint("c", 18446744073709551615u));
        EXPECT_EQ(int_of(ctx, "c"), std::nullopt); // beyond the signed range
    });
    tick_at(19000);
    EXPECT_EQ(store_text(), "# Mirel store 1\nb\ttrue\nc\t18446744073709551615\n");
    // Writes that succeed at the first try leave nothing in the log.
    EXPECT_TRUE(store_lines().empty());
}

TEST_F(StoreTest, SignedNumbersAndTextComeBackAsTheyWereStored) {
    // Holds each character that needs an escape, and a two-byte UTF-8 character that must go into
    // the file unescaped.
    const std::string text = "tab\there\nnew line\\back\rreturn \xc3\xa9";
    at(10000, [&](ModContext& ctx) {
        EXPECT_TRUE(ctx.store().set_int("neg", -5));
        EXPECT_TRUE(ctx.store().set_int("min", std::numeric_limits<std::int64_t>::min()));
        EXPECT_TRUE(ctx.store().set_uint("big", std::numeric_limits<std::uint64_t>::max()));
        EXPECT_TRUE(ctx.store().set_text("text", view_of(text)));
    });
    tick_at(12000);
    EXPECT_EQ(store_text(), "# Mirel store 1\nneg\t-5\nmin\t-9223372036854775808\n"
                            "big\t18446744073709551615\n"
                            "text\ttab\\there\\nnew line\\\\back\\rreturn \xc3\xa9\n");
    // After the restart the values can only come from the file. Without it the reads would be
    // answered from memory and prove nothing about the escapes.
    restart();
    at(20000, [&](ModContext& ctx) {
        EXPECT_EQ(int_of(ctx, "neg"), -5);
        EXPECT_EQ(int_of(ctx, "min"), std::numeric_limits<std::int64_t>::min());
        // A stored number is only given out by a getter whose range holds it: -5 has no unsigned
        // value, and the largest unsigned number has no signed one.
        EXPECT_EQ(uint_of(ctx, "neg"), std::nullopt);
        EXPECT_EQ(uint_of(ctx, "big"), std::numeric_limits<std::uint64_t>::max());
        EXPECT_EQ(int_of(ctx, "big"), std::nullopt);
        EXPECT_EQ(text_of(ctx, "text"), text);
    });
}

// Text that the file could not give back as it was is refused, and nothing is stored.
TEST_F(StoreTest, TextThatWouldNotReadBackIsRefused) {
    at(10000, [](ModContext& ctx) {
        // The values are a byte that is invalid in UTF-8, a NUL in the middle, which the length 3
        // takes in, and a two-byte character cut off after its first byte.
        for (Str value : {Str("k\xff"), Str("a\0b", 3), Str("\xc3")}) {
            Status set = ctx.store().set_text("key", value);
            ASSERT_FALSE(set);
            EXPECT_EQ(set.error().kind(), ErrorKind::InvalidArgument);
        }
        // The value is fine here, so the refusal comes from the key alone: its line would be read
        // back as a comment.
        Status bad_key = ctx.store().set_text("#key", "fine");
        ASSERT_FALSE(bad_key);
        EXPECT_EQ(bad_key.error().kind(), ErrorKind::InvalidArgument);
        // A refused value must not stay in memory either, or it would be readable now and gone
        // after a restart.
        EXPECT_FALSE(text_of(ctx, "key").has_value());
    });
    // Long past the quiet second there is still no file, so a refused change does not count as one
    // that needs a write.
    tick_at(20000);
    EXPECT_FALSE(stored());
}

TEST_F(StoreTest, KeysThatWouldNotReadBackAreRefused) {
    at(10000, [](ModContext& ctx) {
        for (Str key : {Str(""), Str("#comment"), Str("k\xff")}) {
            Status set = ctx.store().set_bool(key, true);
            ASSERT_FALSE(set);
            EXPECT_EQ(set.error().kind(), ErrorKind::InvalidArgument);
            // Another setter is tried with the same key, so the refusal is not tied to booleans.
            // Reading such a key is no error; it just finds nothing.
            EXPECT_FALSE(ctx.store().set_uint(key, 1));
            EXPECT_FALSE(ctx.store().get_bool(key).has_value());
        }
    });
    tick_at(20000);
    EXPECT_FALSE(stored());
}

TEST_F(StoreTest, AFailedWriteIsTriedAgainWithAGrowingPauseUntilItWorks) {
    // The mod's folder can't be created while `mods` is closed, so the first tries fail before
    // they get to the file.
    host().set_writable("mods", false);
    at(10000, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_uint("a", 1)); });
    // Tries at 11 s, then 1, 2, 4 ... 32 s later, then every 60 s.
    std::uint64_t first_written = 0;
    for (std::uint64_t ms = 10500; ms <= 200000 && !first_written; ms += 500) {
        // Between the tries at 14 s and 18 s the obstacle moves from the folder to the file. The
        // error changes with it, which is what brings the second message into the log.
        if (ms == 16000) {
            host().set_writable("mods", true);
            host().set_writable("mods/keeper/store.txt", false);
        }
        // A new change during the 60 s pause after 74 s must not bring the next try forward.
        // `at()` ticks by itself, so the loop skips its own tick for this time.
        if (ms == 100000) {
            at(ms, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_uint("b", 2)); });
            continue;
        }
        // The file is writable again from 150 s, yet nothing is written until the pause that began
        // at 134 s has passed.
        if (ms == 150000) host().set_writable("mods/keeper/store.txt", true);
        tick_at(ms);
        if (stored()) first_written = ms;
    }
    // Failures at 11, 12, 14, 18, 26, 42, 74 and 134 s; 194 s works.
    EXPECT_EQ(first_written, 194000u);
    EXPECT_EQ(store_text(), "# Mirel store 1\na\t1\nb\t2\n");
    // Eight failures leave only two error lines, because an error is logged when it differs from
    // the one before, not at each try.
    EXPECT_EQ(store_lines(), (std::vector<std::string>{
                                 "store: file error: can't create the mod's folder",
                                 "store: file error: can't write the file",
                                 "store: store.txt written after 8 failed attempt(s)",
                             }));
}

TEST_F(StoreTest, UnloadWritesWhatIsYoungerThanASecondAndTheNextCopyReadsIt) {
    at(10000, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_uint("level", 70)); });
    // A change made in the unload callback must still be saved, so the final write has to come
    // after that callback.
    g_on_unload = [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_bool("lock", true)); };
    // Only 100 ms after the change and with no tick in between, so it is the unload that writes,
    // not the quiet second running out.
    host().set_time_ms(10100);
    restart();
    EXPECT_EQ(store_text(), "# Mirel store 1\nlevel\t70\nlock\ttrue\n");
    g_on_unload = {};
    at(20000, [](ModContext& ctx) {
        EXPECT_EQ(int_of(ctx, "level"), 70);
        EXPECT_EQ(bool_of(ctx, "lock"), true);
    });
}

TEST_F(StoreTest, UnloadSaysWhichChangesItCouldNotSave) {
    write_store("level\t10\n");
    at(10000, [](ModContext& ctx) { EXPECT_TRUE(ctx.store().set_uint("level", 70)); });
    host().set_writable("mods/keeper", false);
    // The unload succeeds even though the changes are lost; a store that can't be saved must not
    // keep the module loaded.
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(store_text(), "level\t10\n");
    auto lines = log_messages();
    // Guards the index below: with fewer than two lines, `size() - 2` would wrap around to a huge
    // number.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2],
              "store: changes not saved at unload: file error: can't write the file");
    EXPECT_EQ(lines.back(), "unloaded");
}

TEST_F(StoreTest, AFileThatCantBeReadIsNotWrittenOverAndJoinsTheChangesOnceItReads) {
    write_store("# Mirel store 1\nold\t1\ngone\t2\n");
    // 0 makes reads fail from the first one on, and -1 further down lets them work again.
    host().fail_reads_after(0);
    // The mod can go on using its store without the file's contents. The removal has to be
    // remembered although `gone` is not known yet, or it would come back when the file is read.
    at(10000, [](ModContext& ctx) {
        EXPECT_EQ(int_of(ctx, "old"), std::nullopt);
        EXPECT_TRUE(ctx.store().set_uint("new", 3));
        ctx.store().remove("gone");
    });
    // The tries at 11000 and 12000 both fail, and the pause after the second is 2 s, so the next
    // one is due at 14000.
    tick_at(11000);
    tick_at(12000);
    EXPECT_EQ(store_text(), "# Mirel store 1\nold\t1\ngone\t2\n");
    host().fail_reads_after(-1);
    tick_at(13000); // still pausing after the second failure
    EXPECT_EQ(store_text(), "# Mirel store 1\nold\t1\ngone\t2\n");
    tick_at(14000);
    // The file's entries come first, then this run's changes are applied to them: `old` stays,
    // `gone` is removed and `new` is added at the end.
    EXPECT_EQ(store_text(), "# Mirel store 1\nold\t1\nnew\t3\n");
    // The read failure is logged once although it happens repeatedly. The 2 counts the tries at
    // 11000 and 12000, not the first read inside the step.
    EXPECT_EQ(store_lines(),
              (std::vector<std::string>{
                  "store: can't read store.txt: file error: reading stopped part-way; it is not "
                  "written over until it reads",
                  "store: store.txt read; its entries are kept with this run's changes",
                  "store: store.txt written after 2 failed attempt(s)",
              }));
    at(15000, [](ModContext& ctx) { EXPECT_EQ(int_of(ctx, "old"), 1); });
}

TEST_F(StoreTest, AHandEditedFileWithCrLineEndsAndAByteOrderMarkKeepsItsValues) {
    write_store("\xEF\xBB\xBF# Mirel store 1\ra\t1\rb\t2\r");
    at(10000, [](ModContext& ctx) {
        EXPECT_EQ(int_of(ctx, "a"), 1);
        EXPECT_EQ(int_of(ctx, "b"), 2);
        EXPECT_TRUE(ctx.store().set_uint("c", 3));
    });
    tick_at(11000);
    // The rewrite uses plain line feeds and leaves out the byte-order mark, whatever the file had
    // before.
    EXPECT_EQ(store_text(), "# Mirel store 1\na\t1\nb\t2\nc\t3\n");
    EXPECT_TRUE(store_lines().empty());
}

// Forty values, as a mod with a page of settings keeps.
std::string key_of(int i) {
    // Two digits for each number give all keys the same length, 95 characters, so the size of the
    // file depends only on the values.
    return "value." + std::string(87, 'x') + char('0' + i / 10) + char('0' + i % 10);
}
void set_all(ModContext& ctx, std::uint64_t value) {
    for (int i = 0; i < 40; ++i) EXPECT_TRUE(ctx.store().set_uint(view_of(key_of(i)), value));
}
void expect_all(ModContext& ctx, std::int64_t value) {
    for (int i = 0; i < 40; ++i) EXPECT_EQ(int_of(ctx, key_of(i).c_str()), value) << key_of(i);
}
// Lines follow the order in which `set_all()` first adds the keys. Later calls replace values in
// place, so this text fits them as well.
std::string text_of_all(const std::string& value) {
    std::string text = "# Mirel store 1\n";
    for (int i = 0; i < 40; ++i) text += key_of(i) + "\t" + value + "\n";
    return text;
}

// Whatever stops a write, the saved file is the old text byte for byte until the new one
// replaces it whole, and the next start reads every value.
TEST_F(StoreTest, AFailedWriteLeavesTheSavedFileAsItWas) {
    // `fail(true)` brings the fault about and `fail(false)` has to undo it fully, because the test
    // ends with a write that must work.
    struct Case {
        const char* what;
        std::function<void(bool)> fail;
    };
    // New text goes to this path first and replaces the saved file afterwards. Blocking it
    // therefore stops a write before the saved file is touched.
    const std::string tmp = game_path("mods/keeper/store.txt.tmp");
    const Case cases[] = {
        {"every write fails", [](bool on) { host().fail_writes_after(on ? 0 : -1); }},
        {"the temporary path is a folder",
         [&tmp](bool on) {
             // A folder can't be opened for writing as a file, so it blocks the path. `remove`
             // works later because the folder is still empty.
             if (on)
                 std::filesystem::create_directory(tmp);
             else
                 std::filesystem::remove(tmp);
         }},
        {"the temporary file is refused",
         [](bool on) { host().set_writable("mods/keeper/store.txt.tmp", !on); }},
    };
    bool first = true;
    for (const Case& c : cases) {
        // The test framework sets up and tears down once per test, so the cases after the first do
        // it by hand to begin with a new module and no leftovers.
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        at(10000, [](ModContext& ctx) { set_all(ctx, 1); });
        tick_at(11000);
        const std::string saved = store_text();
        ASSERT_EQ(saved, text_of_all("1")) << c.what;

        c.fail(true);
        // Due at 13000, where the write fails; the first pause is 1 s, so the tick at 14000 tries
        // again.
        at(12000, [](ModContext& ctx) { set_all(ctx, 2); });
        tick_at(13000);
        tick_at(14000); // the retry fails too
        EXPECT_EQ(store_text(), saved) << c.what;
        restart(); // its write at unload fails as well
        // Seeing 1 here shows that the file is still readable as a whole and that the value 2 was
        // lost with the old copy. The new 3 then meets the same fault at 21000.
        at(20000, [](ModContext& ctx) {
            expect_all(ctx, 1);
            set_all(ctx, 3);
        });
        tick_at(21000);
        EXPECT_EQ(store_text(), saved) << c.what;

        c.fail(false);
        tick_at(23000); // after the pause of the retry
        EXPECT_EQ(store_text(), text_of_all("3")) << c.what;
    }
}

// The `mods` folder on a 64 KiB disk that fills up: the new text fits neither beside the old
// one nor in the old one's room alone.
class FullDiskStoreTest : public StoreTest {
  protected:
    // The disk is taken off before the base class tears down, which then finds the ordinary folder
    // again. `MNT_DETACH` works even while a file on the disk is still open.
    void TearDown() override {
        if (mounted_) ::umount2(game_path("mods").c_str(), MNT_DETACH);
        mounted_ = false;
        StoreTest::TearDown();
    }
    // Has to run before the store's first write, because a mount hides what the folder held. The
    // folder is made first since a mount needs an existing place.
    bool mount_small_disk() {
        sim::make_directory(game_path("mods"));
        // Nothing runs after a failed mount that could change `errno`, which the caller prints as
        // the reason for skipping.
        mounted_ = ::mount("tmpfs", game_path("mods").c_str(), "tmpfs", 0, "size=64k") == 0;
        return mounted_;
    }
    // Writes a file until the disk refuses more.
    void fill_disk() {
        int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string chunk(4096, 'f');
        // A write may take only part of a chunk, so the loop goes on until one returns an error or
        // nothing at all.
        while (::write(fd, chunk.data(), chunk.size()) > 0) {}
        ::close(fd);
    }
    std::string filler() const { return game_path("mods/filler"); }

    bool mounted_ = false;
};

TEST_F(FullDiskStoreTest, AFullDiskLeavesTheSavedFileAsItWas) {
    if (!mount_small_disk())
        GTEST_SKIP() << "can't mount a 64 KiB tmpfs here (" << std::strerror(errno)
                     << "); it takes root";
    at(10000, [](ModContext& ctx) { set_all(ctx, 1); });
    tick_at(11000);
    const std::string saved = store_text();
    ASSERT_EQ(saved, text_of_all("1"));
    // One page of the disk now, two with the longer values.
    ASSERT_LT(saved.size(), 4096u);
    // Header and lines make 16 + 40 * 98 = 3936 bytes with one-digit values, and 16 + 40 * 117 =
    // 4696 with twenty digits. If keys or their number change, both limits must still hold.
    ASSERT_GT(text_of_all("18446744073709551615").size(), 4096u);

    // A fatal failure inside the helper only leaves the helper; this wrapper ends the test too,
    // which would mean little on a disk that is not full.
    ASSERT_NO_FATAL_FAILURE(fill_disk());
    at(12000, [](ModContext& ctx) { set_all(ctx, 18446744073709551615u); });
    tick_at(13000);
    EXPECT_EQ(store_text(), saved);
    // The failed write has to clean up after itself, or its partial text would go on taking room
    // on the full disk.
    EXPECT_FALSE(sim::file_exists(store_path() + ".tmp"));
    EXPECT_EQ(store_lines(), std::vector<std::string>{"store: file error: can't write the file"});

    // The write at unload finds the disk still full, so the next copy starts from the old values.
    restart();
    at(20000, [](ModContext& ctx) {
        expect_all(ctx, 1);
        set_all(ctx, 18446744073709551615u);
    });
    tick_at(21000);
    EXPECT_EQ(store_text(), saved);

    // Deleting the filler gives the room back. The try at 21000 failed, so the next is due 1 s
    // later, at 22000, and needs no new change.
    std::remove(filler().c_str());
    tick_at(22000);
    EXPECT_EQ(store_text(), text_of_all("18446744073709551615"));
}

} // namespace
} // namespace mirel::testing
