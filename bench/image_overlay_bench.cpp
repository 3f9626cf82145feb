// The image overlay on a tick: the same list as last time (only compared), and a list that
// changed (its text built with shortest floats and handed to the movie).
#include "bench_module.h"
#include "game/image.h"
#include "overlay/image_overlay.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::host;

struct Setup {
    Setup() {
        mod->set_game_base(game->base());
        game->model().movie_store.loading_polls = 0;
        for (int i = 0; i < 3; ++i)
            (void)overlay.show(mirel::Str::from_cstr(names[i]), 40.5f + 300 * float(i), 32.25f, 256,
                               128.75f);
        overlay.tick(1);
    }
    const char* names[3] = {"logo", "badge", "map"};
    // Declared first, so that the module has let go of the game before it is freed.
    std::unique_ptr<sim::game::GameImage> game = std::make_unique<sim::game::GameImage>();
    bench::BenchModule mod;
    mirel::engine::MovieShelf shelf;
    mirel::overlay::ImageOverlay overlay{shelf};
};

void ImageOverlayTickUnchanged(benchmark::State& state) {
    Setup setup;
    auto& store = setup.game->model().movie_store;
    if (store.calls().size() != 1) state.SkipWithError("the images were not sent");
    std::uint64_t before = host().allocations();
    mirel::u64 now = 2;
    for (auto _ : state) setup.overlay.tick(++now);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (store.calls().size() != 1) state.SkipWithError("an unchanged list was sent");
}
BENCHMARK(ImageOverlayTickUnchanged);

// One of three images moves every tick.
void ImageOverlayTickMovedImage(benchmark::State& state) {
    Setup setup;
    auto& store = setup.game->model().movie_store;
    std::uint64_t before = host().allocations();
    mirel::u64 now = 2;
    for (auto _ : state) {
        (void)setup.overlay.show("badge", 340.5f + float(now & 1), 32.25f, 256, 128.75f);
        setup.overlay.tick(++now);
        if (store.calls().size() > 4096) store.clear_calls();
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}
BENCHMARK(ImageOverlayTickMovedImage);

} // namespace
