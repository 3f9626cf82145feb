#include "module_fixture.h"

#include <cstring>
#include <memory>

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
    module::recreate_state_for_tests(mod_under_test());
    host().clear_debug_output();
    host().reset_counters();
    host().fail_writes_after(-1);
    host().fail_reads_after(-1);
    host().make_all_writable();
    host().set_exe_path_override({});
    sim::remove_game_dir(host().game_dir());
    sim::make_directory(host().game_dir());
    std::memset(MIREL_LINK.host_config, 0, sizeof(MIREL_LINK.host_config));
    MIREL_GAME_TABLE = 0;
    mod.connect();
    // A game image of an earlier test may be gone.
    mod.set_game_base(0);
}

void ModuleTest::TearDown() {
    // Leave services installed: destructors of test objects may still free memory.
    use_host_services();
}

std::vector<std::string> ModuleTest::log_messages(const std::string& file) const {
    return sim::read_log_messages(game_path(file));
}

} // namespace mirel::testing
