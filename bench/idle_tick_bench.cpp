// What an idle tick costs: the module running with nothing to do, called as the game calls
// its cheat-input routine once per frame. An idle tick must allocate nothing.
#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"

#include <benchmark/benchmark.h>

namespace {

sim::Host& host() {
    static sim::Host* instance = new sim::Host();
    return *instance;
}

void IdleTick(benchmark::State& state) {
    static sim::ModCopy* mod = [] {
        auto* copy = new sim::ModCopy(host(), sim::linked_module());
        copy->connect();
        copy->input_call(); // start-up
        copy->frame();      // first tick
        return copy;
    }();
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}
BENCHMARK(IdleTick);

} // namespace

BENCHMARK_MAIN();
