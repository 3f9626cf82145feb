// A service slot that the host left empty ends the process through the fatal path: the
// "mirel: FATAL:" line, then the host's abort. The fatal path uses services itself (debug
// output, the log's lock, file writes, the clock under that lock): a hole in one of those
// must neither recurse nor wait forever on a lock its own thread holds.
#include "module_fixture.h"

#include "log/log.h"
#include "sys/link.h"
#include "win32/files.h"

#include <string>
#include <unistd.h>

namespace mirel::testing {
namespace {

void empty_slot(Service slot) {
    MIREL_LINK.slots[(u32(slot) - 0x30) / 8] = 0;
}

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

class MissingServiceDeathTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        use_host_services();
        sim::write_text_file(game_path("some.toml"), "a = 1\n");
    }
};

void read_some_file() {
    std::u16string path = wide(host().game_dir() + "some.toml");
    (void)files::read_file(path.c_str(), 100);
}
void log_a_line() {
    log::write_line("a line");
}
void find_the_game() {
    (void)files::exe_dir();
}
void sleep_a_moment() {
    link::sleep_ms(0);
}

TEST_F(MissingServiceDeathTest, EmptySlotGivesTheFatalLineAndAborts) {
    struct Case {
        Service slot;
        const char* name;
        void (*use)();
        bool line_in_the_log_file; // false where the fault is inside the log's own lock
    };
    const Case cases[] = {
        {Service::CreateFileW, "CreateFileW", &read_some_file, true},
        {Service::ReadFile, "ReadFile", &read_some_file, true},
        {Service::CloseHandle, "CloseHandle", &read_some_file, true},
        {Service::GetModuleFileNameW, "GetModuleFileNameW", &find_the_game, true},
        {Service::Sleep, "Sleep", &sleep_a_moment, true},
        {Service::Lock, "lock", &log_a_line, false},
        {Service::Unlock, "unlock", &log_a_line, false},
        {Service::WriteFile, "WriteFile", &log_a_line, false},
        {Service::FlushFileBuffers, "FlushFileBuffers", &log_a_line, false},
        {Service::QueryPerformanceCounter, "QueryPerformanceCounter", &log_a_line, false},
        {Service::GetCurrentThreadId, "GetCurrentThreadId", &log_a_line, false},
    };
    for (const Case& c : cases) {
        std::string expected =
            std::string("^mirel: FATAL: link\\.cpp:[0-9]+: empty service slot: ") + c.name +
            "\r\n.*sim: the module called abort";
        EXPECT_DEATH(
            {
                ::alarm(20); // a fatal path that waits forever fails the case, not the run
                host().set_echo_debug_output(true);
                log::open(files::join(files::exe_dir(), "mirel.log").data());
                empty_slot(c.slot);
                c.use();
            },
            expected)
            << c.name;
        std::string file = sim::read_text_file(game_path("mirel.log"));
        bool in_file =
            file.find(std::string("mirel: FATAL: link.cpp:")) != std::string::npos &&
            file.find(std::string("empty service slot: ") + c.name + "\r\n") != std::string::npos;
        EXPECT_EQ(in_file, c.line_in_the_log_file) << c.name << ": " << file;
    }
}

// Without a debugger output service the line still reaches the log file.
TEST_F(MissingServiceDeathTest, WithoutDebugOutputTheLogFileStillGetsTheLine) {
    EXPECT_DEATH(
        {
            ::alarm(20);
            log::open(files::join(files::exe_dir(), "mirel.log").data());
            empty_slot(Service::OutputDebugStringA);
            empty_slot(Service::ReadFile);
            read_some_file();
        },
        "sim: the module called abort");
    std::string file = sim::read_text_file(game_path("mirel.log"));
    EXPECT_EQ(file.rfind("mirel: FATAL: link.cpp:", 0), 0u) << file;
    EXPECT_NE(file.find("empty service slot: ReadFile\r\n"), std::string::npos) << file;
}

} // namespace
} // namespace mirel::testing
