/*
 * Provides one mod whose set-up is replaceable, so that each test can register its own actions.
 * `ModEntry` takes a plain function pointer, which cannot carry captures; the set-up and the
 * recorded runs are therefore globals that the fixture resets around each test. A test stores its
 * set-up before the input call that starts the mod, then runs ticks and reads back the runs and
 * the log.
 */
#include "action_test_mod.h"

namespace mirel::testing {
namespace {

std::function<void(ModDefinition&)> g_setup;
std::vector<std::string> g_runs;

void run_setup(ModDefinition& mod) {
    if (g_setup) g_setup(mod);
}
constexpr ModEntry action_mod = {"keys-mod", "1.0", &run_setup};

} // namespace

const ModEntry* ActionTest::mod_under_test() const {
    return &action_mod;
}

void ActionTest::SetUp() {
    ModuleTest::SetUp();
    g_runs.clear();
    g_setup = nullptr;
    seen_lines_ = 0;
    sim::Host::set_thread_id_for_this_thread(0);
}

void ActionTest::TearDown() {
    module::recreate_state_for_tests(nullptr);
    sim::Host::set_thread_id_for_this_thread(0);
    g_setup = nullptr;
    ModuleTest::TearDown();
}

void ActionTest::set_up_with(std::function<void(ModDefinition&)> setup) {
    g_setup = std::move(setup);
}

ActionHandler ActionTest::recorder(const std::string& name, std::function<Status()> result) {
    return [name, result](ModContext&) -> Status {
        g_runs.push_back(name);
        return result ? result() : Status();
    };
}

std::vector<std::string>& ActionTest::runs() {
    return g_runs;
}

std::vector<std::string> ActionTest::binding_lines() const {
    std::vector<std::string> lines = log_messages(), out;
    bool inside = false;
    for (const auto& line : lines) {
        if (line.rfind("running actions on thread", 0) == 0 ||
            line.rfind("registered early", 0) == 0)
            break;
        // Tested before the flag is set below, so the "mod: " line itself stays out of the result.
        if (inside) out.push_back(line);
        if (line.rfind("mod: ", 0) == 0) inside = true;
    }
    return out;
}

std::vector<std::string> ActionTest::new_log_lines() {
    std::vector<std::string> lines = log_messages();
    // The `min` keeps the start inside the log if it has become shorter since the last call.
    std::vector<std::string> fresh(
        lines.begin() + std::ptrdiff_t(std::min(seen_lines_, lines.size())), lines.end());
    seen_lines_ = lines.size();
    return fresh;
}

void ActionTest::frame_with_keys(std::initializer_list<std::uint8_t> keys, std::uint64_t ms) {
    windows.release_all_keys();
    for (std::uint8_t vk : keys) windows.set_key(vk, true);
    mod.frame(ms);
}

} // namespace mirel::testing
