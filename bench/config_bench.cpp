// Reading a large saved-settings file: the parse alone, start-up with the file in place, and
// a section lookup over the result. Memory is counted at the module's allocator: the peak of
// live bytes above what was live before, next to the size of the text.
#include "bench_module.h"
#include "config/parse.h"
#include "runtime/module_state.h"
#include "sys/link.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace mirel;

// ---- counting allocator, put into the link table's memory slots ----

std::int64_t g_live = 0, g_peak = 0;

void count(std::int64_t delta) {
    g_live += delta;
    if (g_live > g_peak) g_peak = g_live;
}

__attribute__((ms_abi)) void* counted_allocate(std::size_t size) {
    void* p = std::malloc(size);
    count(std::int64_t(malloc_usable_size(p)));
    return p;
}
__attribute__((ms_abi)) void* counted_reallocate(void* p, std::size_t size) {
    std::int64_t before = p ? std::int64_t(malloc_usable_size(p)) : 0;
    void* q = std::realloc(p, size);
    count(std::int64_t(malloc_usable_size(q)) - before);
    return q;
}
__attribute__((ms_abi)) void counted_release(void* p) {
    if (p) count(-std::int64_t(malloc_usable_size(p)));
    std::free(p);
}

// Cells: each link slot holds the address of a cell that holds the function's address.
void* g_cells[3] = {reinterpret_cast<void*>(&counted_allocate),
                    reinterpret_cast<void*>(&counted_release),
                    reinterpret_cast<void*>(&counted_reallocate)};

void count_allocations() {
    auto* link = reinterpret_cast<unsigned char*>(&MIREL_LINK);
    const std::size_t slots[3] = {sim::slot::allocate, sim::slot::free, sim::slot::reallocate};
    for (int i = 0; i < 3; ++i) {
        std::uint64_t cell = reinterpret_cast<std::uint64_t>(&g_cells[i]);
        std::memcpy(link + slots[i], &cell, 8);
    }
}

// Peak live bytes from here on, above what is live now.
struct PeakScope {
    std::int64_t base = g_live;
    PeakScope() { g_peak = g_live; }
    double peak() const { return double(g_peak - base); }
};

using bench::host;

// ---- the text ----

// About 10 MB and a million keys: [mod.*] sections of short `key = value` lines, every 16th
// value quoted with an escape, a comment now and then, each section name twice (so later
// values win), and every 50th section one that settings.toml may not hold. Small inputs keep
// the sections with ten keys each.
const std::string& large_settings() {
    static const std::string text = [] {
        const int keys_per_section = bench::small_inputs() ? 10 : 1000;
        std::string t;
        t.reserve(11u << 20);
        char line[64];
        for (int s = 0; s < 1000; ++s) {
            std::snprintf(line, sizeof line, s % 50 == 49 ? "[other%d]\n" : "[mod.s%d]\n", s % 500);
            t += line;
            for (int k = 0; k < keys_per_section; ++k) {
                if (k % 64 == 0) t += "# group\n";
                if (k % 16 == 0)
                    std::snprintf(line, sizeof line, "k%03d = \"a\\tb\"\n", k);
                else
                    std::snprintf(line, sizeof line, "k%03d = %d\n", k, (k * 7 + s) % 100);
                t += line;
            }
        }
        return t;
    }();
    return text;
}

Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

void set_counters(benchmark::State& state, double peak) {
    double size = double(large_settings().size());
    state.counters["input_MB"] = size / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_input_byte"] = peak / size;
}

void BM_ParseLargeSettings(benchmark::State& state) {
    bench::BenchModule mod;
    count_allocations();
    const std::string& text = large_settings();
    double peak = 0;
    usize entries = 0;
    for (auto _ : state) {
        PeakScope scope;
        config::ParseResult result = config::parse(view(text));
        entries = result.entries.size();
        benchmark::DoNotOptimize(result);
        peak = scope.peak();
    }
    state.counters["entries"] = double(entries);
    set_counters(state, peak);
}
BENCHMARK(BM_ParseLargeSettings)->Unit(benchmark::kMillisecond);

// Start-up on the game thread with the file as the mod's settings.toml: read, decode, parse,
// filter and merge with the other two sources.
void bench_mod_setup(ModDefinition&) {}
constexpr ModEntry bench_mod = {"bench-mod", "1.0", &bench_mod_setup};

void BM_StartupWithLargeSettings(benchmark::State& state) {
    bench::BenchModule mod;
    sim::make_directory(host().game_dir() + "mods");
    sim::make_directory(host().game_dir() + "mods/bench-mod");
    sim::write_text_file(host().game_dir() + "mods/bench-mod/settings.toml", large_settings());
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        module::recreate_state_for_tests(&bench_mod);
        count_allocations();
        state.ResumeTiming();
        PeakScope scope;
        mod->input_call(); // start-up and the first tick
        peak = scope.peak();
        state.PauseTiming();
        (void)mod->unload();
        state.ResumeTiming();
    }
    set_counters(state, peak);
}
BENCHMARK(BM_StartupWithLargeSettings)->Unit(benchmark::kMillisecond);

// Start-up over a file of nothing but bad lines (`=`), as settings.toml (arg 0) or mirel.toml
// (arg 1): the parse, a hundred warnings written to the log and one line for the rest. The
// mod's settings may be 16 MiB of them; mirel.toml stops at 64 KiB.
void BM_StartupWithBadLines(benchmark::State& state) {
    bench::BenchModule mod;
    bool saved = state.range(0) == 0;
    auto lines = std::size_t(state.range(1));
    if (bench::small_inputs()) lines /= 100;
    std::string text;
    text.reserve(2 * lines);
    for (std::size_t i = 0; i < lines; ++i) text += "=\n";
    std::string file = host().game_dir() + (saved ? "mods/bench-mod/settings.toml" : "mirel.toml");
    sim::make_directory(host().game_dir() + "mods");
    sim::make_directory(host().game_dir() + "mods/bench-mod");
    sim::write_text_file(file, text);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        module::recreate_state_for_tests(&bench_mod);
        count_allocations();
        state.ResumeTiming();
        PeakScope scope;
        mod->input_call();
        peak = scope.peak();
        state.PauseTiming();
        (void)mod->unload();
        state.ResumeTiming();
    }
    state.counters["bad_lines"] = double(lines);
    state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(BM_StartupWithBadLines)
    ->Args({0, 40000})
    ->Args({0, 8u << 20})
    ->Args({1, 32768})
    ->Unit(benchmark::kMillisecond);

// A mod reading its whole section back from the merged entries.
void BM_SectionOfLargeSettings(benchmark::State& state) {
    bench::BenchModule mod;
    count_allocations();
    config::ParseResult result = config::parse(view(large_settings()));
    usize pairs = 0;
    for (auto _ : state) {
        Vec<config::SectionPair> found = config::section(result.entries, "mod");
        pairs = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["pairs"] = double(pairs);
}
BENCHMARK(BM_SectionOfLargeSettings)->Unit(benchmark::kMillisecond);

} // namespace
