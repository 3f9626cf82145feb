// What measuring a line for the speech layout costs: the layout measures every word it places.
#include "speech/char_width.h"

#include <benchmark/benchmark.h>

namespace {

using namespace mirel;

void SpeechTextWidth(benchmark::State& state) {
    // A 4-line bubble's worth of text: Latin (the fast path) and Cyrillic (the table's ranges).
    Str text = state.range(0) == 0
                   ? Str("Hey! You can't park there, that spot is for the delivery vans. Move it.")
                   : Str("Привет! Ты не можешь здесь стоять, это место для фургонов. Уезжай.");
    for (auto _ : state) benchmark::DoNotOptimize(speech::text_width(text, 65));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(SpeechTextWidth)->Arg(0)->Arg(1);

} // namespace
