// The log line format, the file's life, the debugger copy, and which file start-up picks.
#include "module_fixture.h"

#include "log/log.h"
#include "sys/utf8.h"
#include "win32/files.h"

namespace mirel::testing {
namespace {

// Drives the log through a simulated host whose clock, write failures and debugger output the
// tests control, then compares the bytes in the file and the lines the debugger got. A test sets
// the clock before opening, because the time column counts from that moment. Tests that compare
// debugger lines one by one clear the earlier output after opening, so that just their own lines
// are left.
class LogTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        use_host_services();
    }
    // The path is built in the executable's folder, and raw() reads the same name through
    // game_path, so both must lead to the same place.
    void open_log(const std::string& name = "mirel.log") {
        log::open(files::join(files::exe_dir(), Str(name.data(), name.size())).data());
    }
    std::string raw(const std::string& name = "mirel.log") {
        return sim::read_text_file(game_path(name));
    }
};

TEST_F(LogTest, TimeColumnCountsFromOpening) {
    struct Case {
        std::uint64_t after_ms;
        const char* column;
    };
    // The column is padded on the left to ten characters: 12345 ms gives "12.345" with four spaces
    // before it. 999999999 ms fills the ten exactly, and one millisecond more takes eleven.
    const Case cases[] = {
        {0, "[     0.000] "},
        {12345, "[    12.345] "},
        {999999999, "[999999.999] "},
        {1000000000, "[1000000.000] "}, // wider when needed, never cut
    };
    // A start other than zero tells time since opening from the bare clock, which would show
    // 50.000 on the first line.
    host().set_time_ms(50000);
    open_log();
    std::uint64_t opened = 50000;
    std::string expected;
    for (const Case& c : cases) {
        host().set_time_ms(opened + c.after_ms);
        log::write_line("tick");
        expected += std::string(c.column) + "tick\r\n";
    }
    EXPECT_EQ(raw(), expected);
}

TEST_F(LogTest, ClockBeforeTheOpeningCountsAsZero) {
    host().set_time_ms(5000);
    open_log();
    // The clock now stands 1000 ms before the opening. Subtracted without a check, the unsigned
    // difference would wrap to a huge time.
    host().set_time_ms(4000);
    log::write_line("early");
    EXPECT_EQ(raw(), "[     0.000] early\r\n");
}

// Text from outside (a configuration value, a queued name) can hold anything; one call must
// stay one line in the file and in the debugger copy, and a NUL must not cut the copy short.
TEST_F(LogTest, ControlCharactersAreEscapedSoOneCallIsOneLine) {
    struct Case {
        std::string message;
        std::string shown;
    };
    // The NUL case passes its length, since a plain literal would end at the NUL. Backslashes
    // already in the text are not doubled. The last case holds an ellipsis, which shares its first
    // two bytes with U+2028, so matching on those bytes alone would escape too much.
    const Case cases[] = {
        {"yes\n[     9.999] durvik: forged line", "yes\\n[     9.999] durvik: forged line"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\there", "tab\\there"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[31mred\x7f", "\\x1b[31mred\\x7f"},
        {"nel\xc2\x85 ls\xe2\x80\xa8 ps\xe2\x80\xa9", "nel\\u{85} ls\\u{2028} ps\\u{2029}"},
        // Kept as they are: a Windows path, other text, and bytes that are no control.
        {"mods\\durvik\\store.txt \xc3\xa9 \xe2\x80\xa6 \xff",
         "mods\\durvik\\store.txt \xc3\xa9 \xe2\x80\xa6 \xff"},
    };
    host().set_time_ms(1000);
    open_log();
    host().clear_debug_output();
    std::string expected;
    for (const Case& c : cases) {
        // Passed with its size, so the text after a NUL reaches the log.
        log::write_line(Str(c.message.data(), c.message.size()));
        expected += "[     0.000] " + c.shown + "\r\n";
    }
    EXPECT_EQ(raw(), expected);
    // Stops the test on a wrong count, as the loop below indexes both lists together.
    ASSERT_EQ(debug_lines().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(debug_lines()[i], "mirel: [     0.000] " + cases[i].shown + "\r\n");
}

TEST_F(LogTest, FailedWriteClosesTheFileForGoodButTheDebuggerStillGetsLines) {
    open_log();
    log::write_line("first");
    // Zero makes the very next write fail, and -1 lets writes work again. "after" is thus missing
    // because the file was closed, not because its own write failed.
    host().fail_writes_after(0);
    log::write_line("lost");
    host().fail_writes_after(-1);
    log::write_line("after");
    EXPECT_FALSE(log::is_open());
    std::string file = raw();
    EXPECT_NE(file.find("first"), std::string::npos);
    EXPECT_EQ(file.find("after"), std::string::npos);
    auto debug = debug_lines();
    ASSERT_FALSE(debug.empty());
    EXPECT_NE(debug.back().find("after"), std::string::npos);
}

TEST_F(LogTest, OpeningReplacesTheFileAndClosingLeavesItAlone) {
    sim::write_text_file(game_path("mirel.log"), "old run\r\n");
    open_log();
    log::write_line("new run");
    EXPECT_EQ(raw().find("old run"), std::string::npos);
    // A null path closes the current file and opens no other; later lines still go to the
    // debugger.
    log::open(nullptr);
    log::write_line("only to the debugger");
    EXPECT_EQ(raw().find("only to the debugger"), std::string::npos);
}

TEST_F(LogTest, FatalTextIsWrittenRawAndCutAt511Bytes) {
    open_log();
    // The prefix is 23 bytes, so 623 in all; the cut at 511 keeps 488 of the 'y's. No time column
    // or line end is added.
    std::string text = "mirel: FATAL: x.cpp:1: " + std::string(600, 'y');
    host().clear_debug_output();
    log::write_fatal(text.c_str());
    EXPECT_EQ(raw(), text.substr(0, 511));
    ASSERT_EQ(debug_lines().size(), 1u);
    EXPECT_EQ(debug_lines()[0], text.substr(0, 511));
}

TEST_F(LogTest, FatalPathReportsToTheDebuggerAndTheLogFileThenAborts) {
    // The block runs in a child process, and the pattern is matched against that child's error
    // output, which is why debugger output is echoed there.
    EXPECT_DEATH(
        {
            host().set_echo_debug_output(true);
            open_log();
            Vec<int> empty;
            (void)empty[3];
        },
        "^mirel: FATAL: vec.h:[0-9]+: index out of range\r\nsim: the module called abort");
    // The parent reads what the child left on disk, so the text must have reached the file before
    // the abort.
    std::string file = raw();
    EXPECT_EQ(file.rfind("mirel: FATAL: vec.h:", 0), 0u) << file;
    EXPECT_NE(file.find(": index out of range\r\n"), std::string::npos) << file;
}

} // namespace
} // namespace mirel::testing
