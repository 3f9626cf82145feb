#include "bench_module.h"

#include "runtime/module_state.h"
#include "sys/link.h"

#include <cstring>

namespace bench {
namespace {

bool g_small_inputs = false;

// Back to `mod` with nothing of a game in the link table. The services go in first, since
// setting a mod up allocates, and stay afterwards: memory the benchmark still holds is
// released through them.
void reset_module(sim::ModCopy& copy, const mirel::ModEntry* mod) {
    copy.connect();
    copy.set_game_base(0);
    std::memset(MIREL_LINK.host_config, 0, sizeof(MIREL_LINK.host_config));
    MIREL_GAME_TABLE = 0;
    mirel::link::record(&MIREL_LINK);
    mirel::module::recreate_state_for_tests(mod);
}

} // namespace

bool small_inputs() {
    return g_small_inputs;
}
void use_small_inputs() {
    g_small_inputs = true;
}

sim::Host& host() {
    static sim::Host* instance = new sim::Host();
    return *instance;
}

BenchModule::BenchModule(const mirel::ModEntry* mod) : copy_(host(), sim::linked_module()) {
    sim::Host& h = host();
    h.clear_debug_output();
    h.fail_writes_after(-1);
    h.fail_reads_after(-1);
    h.make_all_writable();
    h.set_exe_path_override({});
    sim::remove_game_dir(h.game_dir());
    sim::make_directory(h.game_dir());
    reset_module(copy_, mod);
}

BenchModule::~BenchModule() {
    reset_module(copy_, nullptr);
}

} // namespace bench
