#include "module_fixture.h"

#include "engine/fixed_build.h"

#include <cstring>
#include <memory>
#include <sstream>

namespace mirel::testing {

sim::Host& host() {
    // Never destroyed: module memory may still be released while the program exits.
    static sim::Host* instance = new sim::Host();
    return *instance;
}

void use_host_services() {
    sim::ModCopy copy(host(), sim::linked_module());
    copy.connect();
    link::record(&MIREL_LINK);
}

void ModuleTest::SetUp() {
    module::reset_for_tests(nullptr);
    engine::reset_for_tests();
    host().clear_debug_output();
    host().reset_counters();
    host().fail_writes_after(-1);
    host().set_exe_path_override({});
    sim::remove_game_dir(host().game_dir());
    sim::make_directory(host().game_dir());
    std::memset(MIREL_LINK.host_config, 0, sizeof(MIREL_LINK.host_config));
    MIREL_GAME_TABLE = 0;
    mod.connect();
}

void ModuleTest::TearDown() {
    // Leave services installed: destructors of test objects may still free memory.
    use_host_services();
}

std::vector<std::string> ModuleTest::log_messages(const std::string& file) const {
    std::vector<std::string> lines;
    std::istringstream in(sim::read_text_file(game_path(file)));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t close = line.find("] ");
        lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return lines;
}

} // namespace mirel::testing
