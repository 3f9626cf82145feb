// What unpacking the translations costs at start-up: English alone (a player who keeps the
// default) and English with German packed against it (any other menu language).
#include "resources/embedded.h"
#include "sys/unpack.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace mirel;

std::string unpacked(const resources::Entry& entry, Str dictionary) {
    std::string out(usize(*entry.unpacked_size), '\0');
    if (!unpack::into(entry.bytes(), dictionary, out.data(), out.size())) out.clear();
    return out;
}

void UnpackEnglish(benchmark::State& state) {
    const resources::Entry& english = *resources::entry("i18n/en.txt");
    for (auto _ : state) benchmark::DoNotOptimize(unpacked(english, Str()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(*english.unpacked_size));
}
BENCHMARK(UnpackEnglish);

void UnpackEnglishAndGerman(benchmark::State& state) {
    const resources::Entry& english = *resources::entry("i18n/en.txt");
    const resources::Entry& german = *resources::entry("i18n/de.txt");
    for (auto _ : state) {
        std::string text = unpacked(english, Str());
        benchmark::DoNotOptimize(unpacked(german, Str(text.data(), text.size())));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(*english.unpacked_size + *german.unpacked_size));
}
BENCHMARK(UnpackEnglishAndGerman);

} // namespace
