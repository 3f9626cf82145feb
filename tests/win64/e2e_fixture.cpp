#include "e2e_fixture.h"

#include <windows.h>

namespace e2e {

sim::Host& host() {
    // Never destroyed: loaded copies may still call into it while the program exits.
    static sim::Host* instance = new sim::Host();
    return *instance;
}

std::string test_program_dir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/") + 1);
}

sim::ModuleImage load_fresh_copy(LoadMethod method, const std::string& dll) {
    std::string original = test_program_dir() + dll + ".dll";
    if (method == LoadMethod::HandMapped) return sim::map_by_hand(original);
    return sim::load_renamed_copy(original, test_program_dir());
}

std::vector<std::string> log_messages(const std::string& file) {
    return sim::read_log_messages(host().game_dir() + file);
}

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void DllTest::SetUp() {
    host().clear_debug_output();
    host().reset_counters();
    host().fail_writes_after(-1);
    host().fail_reads_after(-1);
    host().make_all_writable();
    host().set_exe_path_override({});
    host().renew_game_dir();
    mod = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam()));
    mod->connect();
}

std::unique_ptr<sim::ModCopy> DllTest::another_copy() {
    return std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam()));
}

std::string method_name(const ::testing::TestParamInfo<LoadMethod>& info) {
    return info.param == LoadMethod::WindowsLoader ? "WindowsLoader" : "HandMapped";
}

HeldCall::HeldCall(sim::ModCopy& mod) {
    host().hold_next_clock_read();
    thread_ = std::thread([&mod] { mod.frame(); });
    while (!host().clock_is_held_by_a_caller()) std::this_thread::yield();
}

void HeldCall::release() {
    if (!thread_.joinable()) return;
    host().release_clock();
    thread_.join();
}

} // namespace e2e
