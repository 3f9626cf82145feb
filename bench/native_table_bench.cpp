// The one-time code scan over an image of the measured build's size, next to a floor that
// only touches what the scan has to read: every function-table entry, the 77 bytes at each
// function start and the 50 bytes of each hash block.
#include "bench_module.h"
#include "engine/native_table.h"
#include "game/found_natives.h"
#include "game/image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

namespace game = sim::game;

// Built once, the image and its function table as large as the measured build's (the table a
// tenth of it on small inputs); no benchmark frees it.
game::GameImage& image() {
    static const std::unique_ptr<game::GameImage> instance =
        bench::small_inputs() ? game::GameImage::benchmark(29926) : game::GameImage::benchmark();
    return *instance;
}

void BM_BuildNativeTable(benchmark::State& state) {
    bench::BenchModule mod;
    mod->set_game_base(image().base());
    sim::game::FoundNatives first = sim::game::find_natives();
    for (const auto& entry : first.entries)
        if (!entry.found) {
            state.SkipWithError("a native was not found");
            break;
        }
    for (auto _ : state) {
        sim::game::FoundNatives table = sim::game::find_natives();
        benchmark::DoNotOptimize(table);
    }
    state.counters["entries"] = double(image().function_count());
}
BENCHMARK(BM_BuildNativeTable)->Unit(benchmark::kMillisecond);

std::uint64_t fold(const unsigned char* p, std::size_t n) {
    std::uint64_t acc = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        acc ^= w;
    }
    std::uint64_t w;
    std::memcpy(&w, p + n - 8, 8);
    return acc ^ w;
}

void BM_ScanFloor(benchmark::State& state) {
    const unsigned char* base = image().at(0);
    const unsigned char* entries = image().at(game::layout::function_table);
    const std::uint32_t count = image().function_count();
    const auto& blocks = image().hash_blocks();
    for (auto _ : state) {
        std::uint64_t acc = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            // The same look-ahead as the scan, so that the floor is a fair one.
            if (i + 8 < count) {
                std::uint32_t later;
                std::memcpy(&later, entries + 12ull * (i + 8), 4);
                __builtin_prefetch(base + later);
                __builtin_prefetch(base + later + 64);
            }
            std::uint32_t start;
            std::memcpy(&start, entries + 12ull * i, 4);
            acc += fold(base + start, 77);
        }
        for (std::uint32_t block : blocks) acc += fold(base + block, 50);
        benchmark::DoNotOptimize(acc);
    }
}
BENCHMARK(BM_ScanFloor)->Unit(benchmark::kMillisecond);

} // namespace
