// Start-up of the real DLL: the configuration sources, their warnings, the log file it
// picks and the lines it writes, word for word.
#include "e2e_fixture.h"
#include "game_imports_stand_in.h"

namespace e2e {
namespace {

// Each test sets its sources first (host text, mirel.toml, saved settings, clock or failing file
// calls), then makes the first `input_call`, which runs start-up, and compares the log file or the
// debugger output with exact text. Anything start-up should see therefore has to be in place
// before that call. Tests that ask whether the runtime still runs queue an action and look at the
// code that comes back. The class adds to the fixture only the pairing of its own copy with a
// second one.
class Startup : public DllTest {
  protected:
    // The fixture's copy becomes mod 1 of 2; the returned one is mod 2 of 2. Both see the
    // game's file functions.
    std::unique_ptr<sim::ModCopy> two_mods_of(const GameImportsStandIn& game) {
        auto second = another_copy();
        std::uint16_t index = 0;
        for (sim::ModCopy* copy : {mod.get(), second.get()}) {
            // Positions are passed from zero but logged from one: index 0 shows up as "mod 1 of
            // 2". Both copies are connected before either makes its first `input_call`.
            copy->connect(index++, 2);
            copy->set_game_base(game.base());
            copy->publish_game_table(game.table());
        }
        return second;
    }
};

// Keeps log order and tests the prefix at position 0 only, so comparing the result with a full
// list also fails on an extra, missing or swapped configuration line.
std::vector<std::string> config_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("config: ", 0) == 0) out.push_back(l);
    return out;
}

// The view carries its own length, so a NUL inside a `std::string` argument is passed on with the
// text after it.
void write_game_file(const std::string& name, std::string_view text) {
    sim::write_text_file(host().game_dir() + name, text);
}

TEST_P(Startup, DefaultsWithNothingConfigured) {
    mod->input_call();
    auto lines = log_messages();
    // Fatal, because the checks below index up to `lines[6]`.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Mirel 0.2.26-beta.4 running mirel-durvik 0.2.11 (mod 1 of 1); game "
                        "timestamp 0x6af783d4");
    EXPECT_EQ(lines[1], "config: embedded 0 bytes, mirel.toml not found");
    EXPECT_EQ(lines[2], "mod: mirel-durvik 0.2.11");
    // durvik's two actions have no default hotkeys; its menu is on F10.
    EXPECT_EQ(lines[3], "action `max_all_fitness_stats` (unbound)");
    EXPECT_EQ(lines[4], "action `toggle_infinite_focus` (unbound)");
    EXPECT_EQ(lines[5], "action `menu` on F10");
    // The thread's id differs from run to run, so only the start of the line is compared.
    EXPECT_EQ(lines[6].rfind("running actions on thread ", 0), 0u) << lines[6];
}

TEST_P(Startup, WarningsFromEverySourceInTheOrderTheyArise) {
    mod->set_host_config("model_wait_ms = 60001\nthis line is bad\n");
    write_game_file("mirel.toml", "[mirel]\nprofile_ms = 0x3E8\nenabled = enable\nshout = 1\n"
                                  "pad_menu_chord = A\n[foo]\nx = 1\n[foo.bar]\ny = 2\n"
                                  "[speech]\nsize = 3\nmode = Subtitles\n[[x]]\n");
    // A stamp with fewer than eight hex digits shows the padding: 0x12345 is logged as 0x00012345.
    mod->set_build_stamp(0x12345);
    mod->input_call();
    auto lines = log_messages();
    EXPECT_EQ(lines[0], "Mirel 0.2.26-beta.4 running mirel-durvik 0.2.11 (mod 1 of 1); game "
                        "timestamp 0x00012345");
    // Syntax problems come first, the host text's before the file's, and only then the settings
    // that parsed but were refused. The host text is 22 + 17 = 39 bytes, and its bare key is
    // reported under `mirel.`. `[foo]` and `[foo.bar]` share one warning, while `profile_ms =
    // 0x3E8` and `mode = Subtitles` bring none.
    std::vector<std::string> expected = {
        "config: embedded 39 bytes, mirel.toml read",
        "config: embedded config line 2: expected `key = value`",
        "config: mirel.toml line 13: arrays of tables (`[[...]]`) are not supported",
        "config: bad value for `mirel.model_wait_ms`: 60001",
        "config: bad value for `mirel.enabled`: enable",
        "config: unknown setting `mirel.shout`",
        "config: bad value for `mirel.pad_menu_chord`: A (a chord needs at least two buttons)",
        "config: unknown section `[foo]` (known: [mirel], [keys], [mod], [speech])",
        "config: bad value for `speech.size`: 3",
    };
    EXPECT_EQ(config_lines(lines), expected);
}

TEST_P(Startup, FileWinsOverTheHostTextForEnabled) {
    mod->set_host_config("enabled = false");
    write_game_file("mirel.toml", "enabled = true\n");
    mod->input_call();
    auto lines = log_messages();
    EXPECT_FALSE(contains(lines, "mirel.enabled = false"));
    EXPECT_TRUE(contains(lines, "mod: mirel-durvik 0.2.11"));
    // No configured action is called `ghost`, so the result tells the states apart: -1 while the
    // runtime runs, -2 once it has stopped, as the disabled test below expects.
    EXPECT_EQ(mod->queue_action("ghost"), -1); // running
}

TEST_P(Startup, DisabledStopsAfterTheFirstLinesWithoutWarnings) {
    write_game_file("mirel.toml", "enabled = off\nbroken line\nlanguage = de\n");
    mod->input_call();
    auto lines = log_messages();
    // This is the whole log, not just its `config:` lines. The broken second line of mirel.toml
    // gets no warning, yet `language` after it still takes effect.
    std::vector<std::string> expected = {
        "Mirel 0.2.26-beta.4 running mirel-durvik 0.2.11 (mod 1 of 1); game timestamp 0x6af783d4",
        "config: embedded 0 bytes, mirel.toml read",
        "language: German (de), menus in German",
        "mirel.enabled = false: not running any actions",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(mod->queue_action("ghost"), -2); // stopped
}

TEST_P(Startup, HostTextOfExactly4096BytesWithoutNulIsReadWhole) {
    std::string text = "last_key = 1";
    // One comment line fills the front: 4083 `#`, a line break and the 12 bytes of `last_key = 1`
    // make 4096. The only setting sits at the very end, so its warning shows that the reading got
    // that far.
    text = std::string(4096 - text.size() - 1, '#') + "\n" + text;
    ASSERT_EQ(text.size(), 4096u);
    mod->set_host_config(text);
    mod->input_call();
    auto lines = log_messages();
    EXPECT_TRUE(contains(lines, "config: embedded 4096 bytes, mirel.toml not found"));
    EXPECT_TRUE(contains(lines, "config: unknown setting `mirel.last_key`"));
}

// A mirel.toml of 30,000 bad lines: a hundred are written, each flushed, and one line counts
// the rest; the player's notice counts them all.
TEST_P(Startup, AFloodOfBadLinesListsAHundred) {
    std::string text;
    // 30,000 lines of two bytes make 60,000 bytes, which stays below the 65,536-byte limit; a
    // larger file would be refused whole and list no lines.
    for (int i = 0; i < 30000; ++i) text += "=\n";
    write_game_file("mirel.toml", text);
    mod->input_call();
    std::vector<std::string> expected = {"config: embedded 0 bytes, mirel.toml read"};
    for (int n = 1; n <= 100; ++n)
        expected.push_back("config: mirel.toml line " + std::to_string(n) +
                           ": bad key (use letters, digits, `_`, `-` and `.`)");
    // 30,000 bad lines less the 100 listed leave 29,900.
    expected.push_back("config: 29900 more problem(s) in mirel.toml not listed");
    EXPECT_EQ(config_lines(log_messages()), expected);
    EXPECT_EQ(mod->queue_action("ghost"), -1); // running
}

TEST_P(Startup, SavedSettingsTakeOnlyModAndKeysSections) {
    sim::make_directory(host().game_dir() + "mods\\mirel-durvik");
    // Three entries count as saved settings: `level`, `menu` and `a`, since `[mod.extra]` belongs
    // to the mod's sections. `[speech]` appears twice but is warned about once.
    write_game_file("mods\\mirel-durvik\\settings.toml",
                    "[mod]\nlevel = 3\n[speech]\nsize = 9\n[keys]\nmenu = F9\n[mod.extra]\na = 1\n"
                    "[speech]\nmode = x\n[other]\nb = 2\n");
    mod->input_call();
    auto lines = log_messages();
    EXPECT_TRUE(
        contains(lines, "config: 3 saved setting(s) read from mods\\mirel-durvik\\settings.toml"));
    auto warnings = config_lines(lines);
    std::vector<std::string> expected = {
        "config: embedded 0 bytes, mirel.toml not found",
        "config: 3 saved setting(s) read from mods\\mirel-durvik\\settings.toml",
        "config: settings.toml: section `[speech]` ignored (only [mod...] and [keys] are read "
        "there)",
        "config: settings.toml: section `[other]` ignored (only [mod...] and [keys] are read "
        "there)",
    };
    EXPECT_EQ(warnings, expected);
    // The saved [keys] entry is read.
    EXPECT_TRUE(contains(lines, "action `menu` on F9"));
    // The ignored [speech] size = 9 was never read: it would have warned.
    EXPECT_FALSE(contains(lines, "speech.size"));
}

TEST_P(Startup, TwoModsWriteTheirOwnLogFilesInTheModsFolder) {
    GameImportsStandIn game;
    auto second = two_mods_of(game);
    mod->input_call();
    auto first_lines = log_messages("mods\\mirel-durvik.log");
    ASSERT_FALSE(first_lines.empty());
    EXPECT_EQ(first_lines[0], "Mirel 0.2.26-beta.4 running mirel-durvik 0.2.11 (mod 1 of 2); "
                              "game timestamp 0x6af783d4");
    EXPECT_FALSE(sim::file_exists(host().game_dir() + "mirel.log"));
    // Drops the first copy's lines, so that `debug[0]` below is the second copy's banner.
    host().clear_debug_output();
    second->input_call();
    auto debug = host().debug_output();
    ASSERT_FALSE(debug.empty());
    EXPECT_NE(debug[0].find("(mod 2 of 2)"), std::string::npos) << debug[0];
}

TEST_P(Startup, ModsFolderNotCreatableFallsBackByPosition) {
    GameImportsStandIn game;
    // A plain file takes the name `mods`, so the folder can't be made. Both logs then land in the
    // game folder, where the first mod gets `mirel.log` and the second a name with its own mod in
    // it, which keeps the two apart.
    write_game_file("mods", "a file where the folder should be");
    auto second = two_mods_of(game);
    mod->input_call();
    second->input_call();
    EXPECT_TRUE(contains(log_messages("mirel.log"), "(mod 1 of 2)"));
    EXPECT_TRUE(contains(log_messages("mirel-mirel-durvik.log"), "(mod 2 of 2)"));
}

TEST_P(Startup, LogFileOffLeavesAnEarlierFileAlone) {
    // The old text has to come through byte for byte, so both emptying the file and appending to
    // it would fail the test.
    write_game_file("mirel.log", "an earlier run\r\n");
    mod->set_host_config("log_file = no");
    mod->input_call();
    EXPECT_EQ(sim::read_text_file(host().game_dir() + "mirel.log"), "an earlier run\r\n");
    EXPECT_FALSE(host().debug_output().empty()); // the lines still reach the debugger
}

TEST_P(Startup, TimeColumnCountsFromTheLogOpening) {
    host().set_time_ms(1000);
    mod->input_call();
    // The log opened at 1000, so a line written at 13345 is stamped 12.345 rather than with the
    // host's clock.
    host().set_time_ms(1000 + 12345);
    mod->unload();
    std::string file = sim::read_text_file(host().game_dir() + "mirel.log");
    EXPECT_NE(file.find("[     0.000] Mirel 0.2.26-beta.4"), std::string::npos) << file;
    EXPECT_NE(file.find("[    12.345] unloading: a hot-reload host stops this copy of the mod\r\n"),
              std::string::npos)
        << file;
}

// A value from mirel.toml is echoed in its warning: a line break in it must not forge a log
// line, and a NUL must not cut the debugger copy short.
TEST_P(Startup, ControlCharactersFromTheConfigurationStayOnOneLine) {
    // The quoted value holds a backslash and an `n`, not a raw line break. The NUL is added as a
    // single `char` because a literal turned into a `std::string` would end at it.
    write_game_file("mirel.toml",
                    std::string("enabled = \"yes\\n[     9.999] durvik: forged line\"\n"
                                "log_file = a") +
                        '\0' + "b\n");
    mod->input_call();
    std::string file = sim::read_text_file(host().game_dir() + "mirel.log");
    const std::string forged =
        "config: bad value for `mirel.enabled`: yes\\n[     9.999] durvik: forged line\r\n";
    const std::string nul = "config: bad value for `mirel.log_file`: a\\x00b\r\n";
    // The `] ` in front ties the warning to the end of a time column, so it has to begin its own
    // log line.
    EXPECT_NE(file.find("] " + forged), std::string::npos) << file;
    EXPECT_NE(file.find("] " + nul), std::string::npos) << file;
    EXPECT_EQ(file.find("\n[     9.999] durvik"), std::string::npos) << file;
    int seen = 0;
    for (const auto& line : host().debug_output())
        seen += line.find(forged) != std::string::npos || line.find(nul) != std::string::npos;
    // Both search texts end in `\r\n`, so a debugger line counts only if it arrived uncut: one for
    // `enabled` and one for `log_file`.
    EXPECT_EQ(seen, 2);
}

TEST_P(Startup, AFailedLogWriteNeverStopsTheRuntime) {
    // Two writes succeed and later ones fail, which leaves exactly two lines in the file.
    host().fail_writes_after(2); // the disk fills up during start-up
    mod->input_call();
    for (int i = 0; i < 3; ++i) mod->frame();
    EXPECT_EQ(mod->queue_action("ghost"), -1); // still running
    // Writes work again before the unload, yet the file is still expected to hold two lines: after
    // a failed write the log doesn't go back to it. The debugger output does carry on to the last
    // line.
    host().fail_writes_after(-1);
    EXPECT_EQ(mod->unload(), 0);
    auto file = log_messages();
    EXPECT_EQ(file.size(), 2u); // the banner and the summary made it; nothing after
    auto debug = host().debug_output();
    ASSERT_FALSE(debug.empty());
    EXPECT_NE(debug.back().find("unloaded"), std::string::npos);
}

// Half a mirel.toml is not used: its `enabled = false` would otherwise stop the runtime.
TEST_P(Startup, AMirelTomlThatCantBeReadWholeIsNotUsed) {
    struct Case {
        std::size_t size;
        long reads_that_work; // -1: every read works
        const char* warning;
    };
    // The first size is one byte over the limit. In the second case one read works and the next
    // fails, so start-up already holds part of the file when it has to give it up.
    const Case cases[] = {
        {65537, -1, "config: mirel.toml is larger than 65536 bytes; not read"},
        {3000, 1, "config: mirel.toml: file error: reading stopped part-way; not read"},
    };
    for (const Case& c : cases) {
        // Runs again for each case, on top of the call the test framework makes before the body,
        // because the log is compared as a whole and each case needs its own start-up.
        SetUp();
        std::string text = "enabled = false\n";
        // Pads with a single long comment after `enabled = false`, so the setting stands at the
        // front, where even a partial read would find it.
        text.resize(c.size, '#');
        write_game_file("mirel.toml", text);
        host().fail_reads_after(c.reads_that_work);
        mod->input_call();
        // Lifted before the log is read back, so the failure covers start-up alone.
        host().fail_reads_after(-1);
        std::vector<std::string> expected = {"config: embedded 0 bytes, mirel.toml not read",
                                             c.warning};
        EXPECT_EQ(config_lines(log_messages()), expected) << c.size;
        // -1 means running, which shows that `enabled = false` was not applied.
        EXPECT_EQ(mod->queue_action("ghost"), -1) << c.size; // running
    }
}

// Runs each test above twice, once with the DLL loaded by Windows and once mapped by hand, and
// expects the same log text from both.
INSTANTIATE_TEST_SUITE_P(Dll, Startup,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
