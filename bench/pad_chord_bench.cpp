// The controller menu chord on an idle tick: durvik alone with a controller connected and no
// button down, so the chord is read on every tick and never down. With `pad_menu = false` it
// is not read at all: the difference is what reading it costs.
#include "bench_module.h"
#include "fake_windows.h"
#include "fake_xinput.h"

#include <benchmark/benchmark.h>

namespace {

using bench::host;

void IdleTickWithAController(benchmark::State& state, bool chord_on) {
    mirel::testing::FakeWindows windows;
    mirel::testing::FakeXInput xinput;
    windows.process().add("xinput1_4.dll", xinput.base());
    xinput.connect(0, {});
    bench::BenchModule mod;
    if (!chord_on) mod->set_host_config("[mirel]\npad_menu = false\n");
    mod->input_call(); // start-up
    mod->frame();
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    (void)mod->unload();
}
BENCHMARK_CAPTURE(IdleTickWithAController, chord_read, true);
BENCHMARK_CAPTURE(IdleTickWithAController, pad_menu_off, false);

} // namespace
