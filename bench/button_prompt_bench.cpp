// The button prompts' screen step on a tick whose board did not change: 16 live records, the
// line composed and compared with the one handed to the game, nothing sent.
#include "bench_module.h"
#include "button_prompt/prompts.h"
#include "fake_bus_memory.h"
#include "game/image.h"
#include "state/rt_state.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

using bench::host;
using namespace mirel;

struct Setup {
    Setup() {
        mod->set_game_base(game->base());
        rt_state().bus_platform = &memory.platform();
        bus::AttachRequest request{"mirel-bench", "1.0", 0, now, nullptr, 0};
        rt_state().bus.attach(memory.platform(), request);
        Vec<detail::PromptDeclaration> declared;
        declared.push(detail::PromptDeclaration{
            String("door"), 0, PadButton::A, 3, String("Open the door"), String("F"), {}});
        prompts = std::make_unique<button_prompt::ButtonPrompts>(std::move(declared));
        (void)prompts->show("door", now, 3600000);
        // Fifteen more from other mods, as long as a hint line gets.
        auto* block = reinterpret_cast<bus::Block*>(memory.bytes(0));
        for (usize i = 1; i < bus::prompt_count; ++i) {
            bus::PromptRecord& r = block->prompts[i];
            r.owner = u16(2 + i);
            r.kind = u8(1 + i % 14);
            r.reserved_03[0] = u8(i % 3);
            r.until = now + 3600000;
            std::memcpy(r.data, "Do it", 5);
        }
        prompts->show_line(now, false, false);
    }
    ~Setup() {
        rt_state().bus.detach();
        rt_state().bus_platform = nullptr;
    }
    u64 now = 100000;
    std::unique_ptr<sim::game::GameImage> game = std::make_unique<sim::game::GameImage>();
    bench::BenchModule mod;
    testing::FakeBusMemory memory;
    std::unique_ptr<button_prompt::ButtonPrompts> prompts;
};

void PromptsScreenStepUnchanged(benchmark::State& state) {
    Setup setup;
    sim::game::GameModel& model = setup.game->model();
    if (model.calls("help_text_show") != 1) state.SkipWithError("the line was not sent");
    std::uint64_t before = host().allocations();
    u64 now = setup.now;
    for (auto _ : state) setup.prompts->show_line(++now, false, false);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (model.calls("help_text_show") != 1) state.SkipWithError("an unchanged line was sent");
}
BENCHMARK(PromptsScreenStepUnchanged);

} // namespace
