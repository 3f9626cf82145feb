// A menu's movie on a tick: the view unchanged (compared with the last one, nothing sent),
// and a changed root page built into the eight arguments and handed to the movie.
#include "bench_module.h"
#include "game/image.h"
#include "menu/menu_movie.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::host;

// The fitness mod's root page: ten visible rows of the three kinds, with values.
mirel::menu::MenuView root_page(mirel::i32 selected) {
    using mirel::RowKind;
    using mirel::String;
    mirel::menu::MenuView v;
    v.title = String("Durvik v0.2.10");
    const char* labels[] = {"Max All",       "Strength", "Stamina", "Health", "Special Ability",
                            "Lung Capacity", "Shooting", "Stealth", "Flying", "Driving"};
    const char* levels[] = {"80%", "100%", "60%"};
    for (int i = 0; i < 10; ++i) {
        mirel::menu::ViewRow row;
        row.label.append(mirel::Str::from_cstr(labels[i]));
        if (i) row.value.append(mirel::Str::from_cstr(levels[i % 3]));
        row.kind = i == 0 ? RowKind::Button : RowKind::Submenu;
        v.rows.push(std::move(row));
    }
    v.selected = selected;
    v.help = String("Pick the level this attribute is kept at");
    v.position = mirel::u32(selected + 1);
    v.row_count = 14;
    return v;
}

struct Setup {
    Setup() {
        mod->set_game_base(game->base());
        game->model().movie_store.loading_polls = 0;
    }
    // Declared first, so that the module has let go of the game before it is freed.
    std::unique_ptr<sim::game::GameImage> game = std::make_unique<sim::game::GameImage>();
    bench::BenchModule mod;
};

void MenuMovieTickUnchanged(benchmark::State& state) {
    Setup setup;
    mirel::engine::MovieShelf shelf;
    mirel::menu::MenuMovie movie(shelf, 0);
    mirel::menu::MenuView shown = root_page(3);
    mirel::menu::MenuView same = root_page(3);
    if (movie.update(&shown, 1) != mirel::menu::MovieVerdict::fine)
        state.SkipWithError("the movie was not shown");
    auto& store = setup.game->model().movie_store;
    std::size_t calls = store.calls().size();
    std::uint64_t before = host().allocations();
    mirel::u64 now = 2;
    for (auto _ : state) benchmark::DoNotOptimize(movie.update(&same, ++now));
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (store.calls().size() != calls) state.SkipWithError("an unchanged view was sent");
}
BENCHMARK(MenuMovieTickUnchanged);

// The selection moves every tick, so every update builds the rows text and calls the root.
// The time includes the stand-in store's recording of the call (its own std::string copies).
void MenuMovieTickSendsChangedRootPage(benchmark::State& state) {
    Setup setup;
    mirel::engine::MovieShelf shelf;
    mirel::menu::MenuMovie movie(shelf, 0);
    mirel::menu::MenuView pages[2] = {root_page(3), root_page(4)};
    auto& store = setup.game->model().movie_store;
    (void)movie.update(&pages[0], 1);
    (void)movie.update(&pages[1], 2);
    std::uint64_t before = host().allocations();
    mirel::u64 now = 3;
    std::size_t sent = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(movie.update(&pages[now & 1], now));
        ++now;
        if (store.calls().size() > 4096) {
            sent += store.calls().size();
            store.clear_calls();
        }
    }
    sent += store.calls().size();
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (sent < std::size_t(state.iterations())) state.SkipWithError("a changed view was not sent");
}
BENCHMARK(MenuMovieTickSendsChangedRootPage);

} // namespace
