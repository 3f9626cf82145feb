// The speech step of a tick: an empty board (every mod pays this on every tick, most of them
// without a line ever said), and a board of 48 speakers talking with nothing ending or starting.
#include "bench_module.h"
#include "profile/profiler.h"
#include "speech/speech.h"

#include <benchmark/benchmark.h>

namespace {

using bench::host;

// As the runtime's step runs it, timing off.
void SpeechStepEmptyBoard(benchmark::State& state) {
    bench::BenchModule mod;
    mirel::Profiler profiler(false, 0);
    mirel::speech::Speech speech{mirel::SpeechSettings{}};
    mirel::u64 now = 1000;
    std::uint64_t before = host().allocations();
    for (auto _ : state) {
        mirel::ProfileScope timing(profiler, "speech");
        speech.tick(now += 16, true);
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (!speech.board().speakers().empty()) state.SkipWithError("the board is not empty");
}
BENCHMARK(SpeechStepEmptyBoard);

// 48 peds each saying a line of 30 s, ticked inside those 30 s.
void SpeechStepFortyEightTalking(benchmark::State& state) {
    bench::BenchModule mod;
    mirel::SpeechSettings settings;
    settings.secs = 30;
    mirel::speech::Speech speech{settings};
    mirel::speech::Board& board = speech.board();
    board.use_settings(settings);
    for (mirel::u64 ped = 1; ped <= mirel::speech::speaker_limit; ++ped) {
        mirel::speech::Line line;
        line.text = mirel::String("A line that each of them says at once");
        line.ped = ped;
        line.priority = 1;
        (void)board.say(std::move(line), 1000);
    }
    mirel::u64 now = 1000;
    std::uint64_t before = host().allocations();
    for (auto _ : state) {
        speech.tick(now, true);
        now = now < 30000 ? now + 1 : 1000;
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (speech.board().lines_being_said() != mirel::speech::speaker_limit)
        state.SkipWithError("a line ended");
}
BENCHMARK(SpeechStepFortyEightTalking);

} // namespace
