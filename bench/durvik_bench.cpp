// durvik's own load on the game thread: its 200 ms mod tick with every switch on (focus and
// stamina upkeep, the lock due every 15th run, or at every run), with the game calls it
// makes, and the frames between two mod ticks, which must not allocate.
#include "bench_module.h"
#include "game/image.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using bench::host;

// durvik started against a stand-in game with a player, its choices stored with every switch on.
// The game is declared first: the module has let go of it before it is freed.
struct RunningDurvik {
    sim::game::GameImage game;
    bench::BenchModule module_copy;
    sim::ModCopy* mod = &module_copy.copy();

    RunningDurvik() {
        sim::make_directory(host().game_dir() + "mods");
        sim::make_directory(host().game_dir() + "mods/mirel-durvik");
        sim::write_text_file(host().game_dir() + "mods/mirel-durvik/store.txt",
                             "# Mirel store 1\ndurvik.infinite_focus\ttrue\n"
                             "durvik.infinite_stamina\ttrue\ndurvik.lock_stats\ttrue\n"
                             "durvik.chosen\t2047\n");
        mod->set_game_base(game.base());
        game.add_player();
        mod->input_call(); // start-up
        // The start hook, the first put-back and a few lock rounds.
        for (int i = 0; i < 40; ++i) mod->frame(200);
    }
    bool ready() const {
        for (const std::string& line : sim::read_log_messages(host().game_dir() + "mirel.log"))
            if (line == "durvik v0.2.10 ready") return true;
        return false;
    }
    ~RunningDurvik() { (void)mod->unload(); }
};

void count_game_calls(benchmark::State& state, RunningDurvik& durvik, long before) {
    state.counters["game_calls_per_frame"] = benchmark::Counter(
        double(durvik.game.model().total_calls() - before) / double(state.iterations()));
}

// Every frame 200 ms after the last: each one runs the mod tick.
void DurvikModTickEverySwitchOn(benchmark::State& state) {
    RunningDurvik durvik;
    if (!durvik.ready()) state.SkipWithError("durvik did not start");
    long before = durvik.game.model().total_calls();
    for (auto _ : state) durvik.mod->frame(200);
    count_game_calls(state, durvik, before);
}
BENCHMARK(DurvikModTickEverySwitchOn);

// Only the mod ticks that re-apply every locked slider (about one in 15) are timed and
// counted: each iteration runs mod ticks until one asks the game as much as the lock does.
void DurvikModTickWithTheLockDue(benchmark::State& state) {
    RunningDurvik durvik;
    if (!durvik.ready()) state.SkipWithError("durvik did not start");
    auto calls_of_one_tick = [&] {
        long before = durvik.game.model().total_calls();
        durvik.mod->frame(200);
        return durvik.game.model().total_calls() - before;
    };
    long fewest = -1, most = 0;
    for (int i = 0; i < 32; ++i) {
        long calls = calls_of_one_tick();
        fewest = fewest < 0 || calls < fewest ? calls : fewest;
        most = calls > most ? calls : most;
    }
    if (most <= fewest) state.SkipWithError("no mod tick asked the game more than the others");
    const long lock_calls = (fewest + most + 1) / 2;
    long calls = 0;
    for (auto _ : state) {
        for (int tick = 0;; ++tick) {
            if (tick == 32) {
                state.SkipWithError("the lock was not due within 32 mod ticks");
                break;
            }
            long before = durvik.game.model().total_calls();
            auto start = std::chrono::steady_clock::now();
            durvik.mod->frame(200);
            auto end = std::chrono::steady_clock::now();
            long made = durvik.game.model().total_calls() - before;
            if (made < lock_calls) continue;
            calls += made;
            state.SetIterationTime(std::chrono::duration<double>(end - start).count());
            break;
        }
    }
    state.counters["game_calls_per_frame"] =
        benchmark::Counter(double(calls) / double(state.iterations()));
    state.counters["game_calls_other_ticks"] = benchmark::Counter(double(fewest));
}
BENCHMARK(DurvikModTickWithTheLockDue)->UseManualTime();

// Frames 16 ms apart with the mod tick waiting between them.
void DurvikFramesBetweenModTicks(benchmark::State& state) {
    RunningDurvik durvik;
    if (!durvik.ready()) state.SkipWithError("durvik did not start");
    std::uint64_t before = host().allocations();
    long calls_before = durvik.game.model().total_calls();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        // Twelve frames of 16 ms, then one that brings the clock to the next 200 ms.
        durvik.mod->frame(frames % 13 == 12 ? 8 : 16);
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    count_game_calls(state, durvik, calls_before);
}
BENCHMARK(DurvikFramesBetweenModTicks);

} // namespace
