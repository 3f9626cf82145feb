// durvik with its menu open on the stand-in game: a tick with nothing pressed (the root page's
// view built and compared with the one last sent, nothing sent), and the tick in which Enter
// flips Infinite Focus: the event, durvik's root page rebuilt in place and the changed view
// sent to the movie.
#include "bench_module.h"
#include "fake_windows.h"
#include "fake_xinput.h"
#include "game/image.h"
#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"
#include "runtime/module_state.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using bench::host;

constexpr std::uint8_t vk_down = 0x28, vk_enter = 0x0D;

// durvik started against a stand-in game with a player, its menu open and on screen, the
// selection on Infinite Focus.
struct DurvikWithItsMenuOpen {
    mirel::testing::FakeWindows windows;
    mirel::testing::FakeXInput xinput;
    // The game is declared before the module: the module has let go of it before it is freed.
    sim::game::GameImage game;
    bench::BenchModule module_copy;
    sim::ModCopy* mod = &module_copy.copy();

    explicit DurvikWithItsMenuOpen(bool log_file = true) {
        windows.process().add("xinput1_4.dll", xinput.base());
        xinput.connect(0, {});
        game.model().movie_store.loading_polls = 0;
        if (!log_file) mod->set_host_config("log_file = false\n");
        mod->set_game_base(game.base());
        game.add_player();
        mod->input_call();                           // start-up
        for (int i = 0; i < 5; ++i) mod->frame(200); // the start hook
        mod->queue_action("menu");
        mod->frame(16);
        press(vk_down);
        for (int i = 0; i < 64; ++i) mod->frame(16);
    }
    ~DurvikWithItsMenuOpen() { (void)mod->unload(); }
    // A tick with the key down, then one with it up; far enough apart to count as presses.
    void press(std::uint8_t vk) {
        windows.set_key(vk, true);
        mod->frame(30);
        windows.set_key(vk, false);
        mod->frame(30);
    }
    std::size_t sets() {
        return game.model().movie_store.calls_to("mirel_menu", "root.mirel_set").size();
    }
    bool on_screen() { return game.model().movie_store.latest_set("mirel_menu") != nullptr; }
};

void count_allocations(benchmark::State& state, const char* name, std::uint64_t before) {
    state.counters[name] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}

// One frame in 13 also runs durvik's 200 ms mod tick (no switch on, nothing chosen).
void DurvikTickWithItsMenuOpenUnchanged(benchmark::State& state) {
    DurvikWithItsMenuOpen durvik;
    if (!durvik.on_screen()) state.SkipWithError("the menu was not shown");
    std::size_t sets = durvik.sets();
    std::uint64_t before = host().allocations();
    for (auto _ : state) durvik.mod->frame(16);
    count_allocations(state, "allocations_per_tick", before);
    if (durvik.sets() != sets) state.SkipWithError("an unchanged view was sent");
}
BENCHMARK(DurvikTickWithItsMenuOpenUnchanged);

// Each iteration is the press's tick (Enter applied, Infinite Focus switched, its choices
// stored, the player notified, the root page rebuilt and sent) and the release's tick, which
// is an unchanged one. Argument 1: with the log file, which flushes each of the press's lines
// to disk; 0: without it.
void DurvikTickRebuildingItsRootPage(benchmark::State& state) {
    DurvikWithItsMenuOpen durvik(state.range(0) != 0);
    if (!durvik.on_screen()) state.SkipWithError("the menu was not shown");
    sim::game::MovieStore& store = durvik.game.model().movie_store;
    store.clear_calls();
    std::size_t sent = 0;
    std::uint64_t before = host().allocations();
    for (auto _ : state) {
        durvik.press(vk_enter);
        // The stand-in keeps every call it ran: emptied now and then, as it is not the module.
        if (store.calls().size() >= 1024) {
            sent += durvik.sets();
            store.clear_calls();
        }
    }
    count_allocations(state, "allocations_per_press", before);
    sent += durvik.sets();
    if (sent != std::size_t(state.iterations()))
        state.SkipWithError("not every press sent the rebuilt page");
}
BENCHMARK(DurvikTickRebuildingItsRootPage)->Arg(1)->Arg(0);

} // namespace
