// A tick with a menu open and nothing pressed: the whole keyboard read for typing, the
// controllers, the menu's input collection, its while-open step and the controls hold, with the
// menu in its movie or, in a game without the movie store, drawn as text in the help-text box.
// It must allocate nothing, as an idle tick does.
#include "bench_module.h"
#include "fake_windows.h"
#include "fake_xinput.h"
#include "game/image.h"
#include "menu/menus.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

namespace {

using bench::host;

// The size of a busy page: more rows than the window shows, values and help on each.
class BenchMenu : public mirel::MenuSource {
  public:
    mirel::Result<mirel::Page> build_root_page(mirel::ModContext&) override {
        mirel::Vec<mirel::Row> rows;
        for (int i = 0; i < 14; ++i) {
            rows.push(mirel::Row::make("Strength", mirel::RowKind::Submenu));
            rows.back().set_value("80%").set_help("Press Enter to pick a level");
        }
        return mirel::Page::make("Fitness", std::move(rows));
    }
    mirel::Status handle_event(mirel::ModContext&, mirel::PageStack&,
                               const mirel::MenuEvent&) override {
        return {};
    }
};

void menu_setup(mirel::ModDefinition& mod) {
    (void)mod.add_menu(mirel::make_box<BenchMenu>());
}
constexpr mirel::ModEntry menu_mod = {"bench-menu", "1.0", &menu_setup};

bool menu_open() {
    return mirel::module_state().entry.runtime_for_tests()->menus().any_open();
}

void tick_with_the_menu_open(benchmark::State& state, bool movie_store) {
    mirel::testing::FakeWindows windows;
    mirel::testing::FakeXInput xinput;
    windows.process().add("xinput1_4.dll", xinput.base());
    xinput.connect(0, {});
    sim::game::ImageOptions options;
    options.movie_store = movie_store;
    sim::game::GameImage game(options);
    game.model().movie_store.loading_polls = 0;
    bench::BenchModule mod(&menu_mod);
    mod->set_game_base(game.base());
    mod->input_call(); // start-up
    mod->queue_action("menu");
    mod->frame();
    for (int i = 0; i < 64; ++i) mod->frame(16);
    if (!menu_open()) state.SkipWithError("the menu did not open");
    windows.reset_counts();
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    if (!menu_open()) state.SkipWithError("the menu closed");
    double ticks = double(state.iterations());
    state.counters["GetAsyncKeyState_per_tick"] = double(windows.key_state_calls()) / ticks;
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / ticks);
    (void)mod->unload();
}

void TickWithTheMenuOpen(benchmark::State& state) {
    tick_with_the_menu_open(state, true);
}
BENCHMARK(TickWithTheMenuOpen);

void TickWithTheMenuInTheHelpBox(benchmark::State& state) {
    tick_with_the_menu_open(state, false);
}
BENCHMARK(TickWithTheMenuInTheHelpBox);

} // namespace
