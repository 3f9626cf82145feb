// What game events cost in the tick: frames between two looks at the player with handlers
// registered, one look at a player with nothing changed, a scan of 2,000 entities with ten
// changes, and 256 zones checked at one look.
#include "bench_module.h"
#include "game/image.h"

#include "events/changes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using bench::host;
namespace game = sim::game;

int g_told = 0;

void listening_setup(mirel::ModDefinition& mod) {
    mod.on_game_event([](mirel::ModContext&, const mirel::GameEvent&) -> mirel::Status {
        ++g_told;
        return {};
    });
}
constexpr mirel::ModEntry listening_mod = {"listening", "1.0", &listening_setup};

void ped_watch_setup(mirel::ModDefinition& mod) {
    mod.on_entity_created(mirel::EntityKind::Ped,
                          [](mirel::ModContext&, const mirel::GameEntity&) -> mirel::Status {
                              ++g_told;
                              return {};
                          });
    mod.on_entity_removed(
        mirel::EntityKind::Ped,
        [](mirel::ModContext&, const mirel::GameEntity&, mirel::u64) -> mirel::Status {
            ++g_told;
            return {};
        });
}
constexpr mirel::ModEntry ped_watch_mod = {"ped-watch", "1.0", &ped_watch_setup};

struct Started {
    std::unique_ptr<game::GameImage> image;
    std::uint64_t player = 0;
};

Started start(bench::BenchModule& mod, const game::ImageOptions& options = {}) {
    Started s;
    s.image = std::make_unique<game::GameImage>(options);
    mod->set_game_base(s.image->base());
    s.player = s.image->add_player();
    mod->input_call();                           // start-up
    for (int i = 0; i < 8; ++i) mod->frame(100); // the baseline and a few looks after it
    return s;
}

// Frames that come before the next look is due: the step is a time comparison.
void EventFramesBetweenSamples(benchmark::State& state) {
    bench::BenchModule mod(&listening_mod);
    Started s = start(mod);
    mod->frame(100);
    long calls = s.image->model().total_calls();
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(0);
    state.counters["game_calls_per_frame"] = benchmark::Counter(
        double(s.image->model().total_calls() - calls) / double(state.iterations()));
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    s.image.reset();
}
BENCHMARK(EventFramesBetweenSamples);

// Every frame a look at the player, who stays where he is.
void EventSampleNothingChanged(benchmark::State& state) {
    bench::BenchModule mod(&listening_mod);
    Started s = start(mod);
    long calls = s.image->model().total_calls();
    std::uint64_t before = host().allocations();
    g_told = 0;
    for (auto _ : state) mod->frame(100);
    state.counters["game_calls_per_sample"] = benchmark::Counter(
        double(s.image->model().total_calls() - calls) / double(state.iterations()));
    state.counters["allocations_per_sample"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (g_told != 0) state.SkipWithError("a still player made events");
    s.image.reset();
}
BENCHMARK(EventSampleNothingChanged);

// 2,000 peds in their pool; between two scans five go and five come.
void EntityScan2000With10Changes(benchmark::State& state) {
    int count = bench::small_inputs() ? 200 : 2000;
    bench::BenchModule mod(&ped_watch_mod);
    game::ImageOptions options;
    options.pool_records = 2100;
    game::GameImage image(options);
    mod->set_game_base(image.base());
    image.add_player();
    std::vector<std::uint64_t> peds;
    for (int i = 1; i < count; ++i) peds.push_back(image.add_entity(game::EntityKind::ped));
    mod->input_call();
    mod->frame(250); // the first scan: the baseline
    std::size_t next = 0;
    g_told = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 5; ++i) {
            std::uint64_t gone = peds[next % peds.size()];
            image.remove_entity(game::EntityKind::ped, gone);
            peds[next % peds.size()] = image.add_entity(game::EntityKind::ped);
            ++next;
            if (next >= 90) next = 0; // records are not reused: stay within the pool
        }
        state.ResumeTiming();
        mod->frame(250);
    }
    state.counters["told_per_scan"] =
        benchmark::Counter(double(g_told) / double(state.iterations()));
    mod->set_game_base(0);
}
BENCHMARK(EntityScan2000With10Changes)->Iterations(20);

// 256 zones of all three shapes, the player inside none of them.
void Check256Zones(benchmark::State& state) {
    mirel::Vec<mirel::events::NamedZone> zones;
    for (int i = 0; i < 256; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "zone%d", i);
        float x = float(i * 50);
        mirel::Zone z = i % 3 == 0   ? mirel::Zone::sphere(x, 0, 0, 10)
                        : i % 3 == 1 ? mirel::Zone::circle(x, 100, 10)
                                     : mirel::Zone::box(x, 200, 0, x + 10, 210, 10);
        zones.push(mirel::events::NamedZone{mirel::String(mirel::Str(name, std::strlen(name))), z});
    }
    mirel::events::PlayerSample sample;
    sample.validity = mirel::events::PlayerSample::Validity::Present;
    sample.position_valid = true;
    sample.x = -500, sample.y = -500;
    mirel::Vec<mirel::String> inside;
    mirel::Vec<mirel::GameEvent> out;
    for (auto _ : state) {
        mirel::events::check_zones(zones, sample, inside, out);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(Check256Zones);

} // namespace
