/*
 * Runs test code inside a mod's action handler, against a simulated game image. start() recreates
 * the module state for a small mod whose `step` action calls whatever current_step() holds.
 * in_handler() fills that slot, queues the action and runs a frame, so the code gets a real
 * ModContext. lines() then picks the `durvik:` lines out of the debug output.
 */
#include "durvik_context_fixture.h"

namespace mirel::testing {

namespace {

void lender_setup(ModDefinition& mod) {
    mod.make_state<durvik::ModState>();
    durvik::script::declare(mod);
    mod.add_action("step", [](ModContext& ctx) -> Status {
        if (auto& step = DurvikContextTest::current_step()) step(ctx);
        return {};
    });
}
constexpr ModEntry lender_mod = {"lender", "1.0", &lender_setup};

} // namespace

const ModEntry* DurvikContextTest::mod_under_test() const {
    return &lender_mod;
}

void DurvikContextTest::start(const sim::game::ImageOptions& options, int skip) {
    module::recreate_state_for_tests(&lender_mod);
    mod.connect();
    image = std::make_unique<sim::game::GameImage>(options);
    // With a skip index, all natives but that one are added.
    if (skip != no_skip)
        for (int i = 0; i < sim::game::native_count; ++i)
            if (i != skip) image->add_native(i);
    mod.set_game_base(image->base());
    ped = image->add_player();
    // The module's allocator is there once the module has started.
    mod.input_call();
    // The state was recreated above, so its pointer is fetched anew.
    in_handler([&](ModContext& ctx) { state = &ctx.state<durvik::ModState>(); });
    host().clear_debug_output();
}

void DurvikContextTest::in_handler(std::function<void(ModContext&)> step) {
    bool ran = false;
    current_step() = [&](ModContext& ctx) {
        ran = true;
        step(ctx);
    };
    ASSERT_EQ(mod.queue_action("step"), module::queued);
    mod.frame(50);
    current_step() = {};
    // Without this, checks inside a skipped step would pass unnoticed.
    ASSERT_TRUE(ran) << "the step did not run";
}

std::vector<std::string> DurvikContextTest::lines() const {
    std::vector<std::string> out;
    for (std::string line : host().debug_output()) {
        auto at = line.find("durvik:");
        if (at == std::string::npos) continue;
        line = line.substr(at);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        out.push_back(line);
    }
    return out;
}

} // namespace mirel::testing
