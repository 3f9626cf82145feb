// The one-time code scan over an image of the measured build's size, next to a floor that
// only touches what the scan has to read: every function-table entry, the 77 bytes at each
// function start and the 50 bytes of each hash block.
#include "engine/native_table.h"
#include "game/image.h"
#include "host/host.h"
#include "sys/link.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

namespace game = sim::game;

struct Setup {
    // Never destroyed: other benchmarks of this program may use the host too.
    sim::Host* host = new sim::Host();
    std::unique_ptr<game::GameImage> image = game::GameImage::benchmark();

    Setup() {
        attach();
        mirel::NativeTable table;
        mirel::engine::build_native_table(table);
        for (const auto& entry : table.entries)
            if (!entry.found) {
                std::fprintf(stderr, "bench: a native was not found\n");
                std::abort();
            }
    }

    // The module's link table may have been refilled by another benchmark in between.
    void attach() {
        auto* link = reinterpret_cast<unsigned char*>(&MIREL_LINK);
        host->fill_link(link);
        mirel::link::record(&MIREL_LINK);
        sim::Host::set_game_base(link, image->base());
    }
};

Setup& setup() {
    static Setup instance;
    return instance;
}

void BM_BuildNativeTable(benchmark::State& state) {
    Setup& s = setup();
    s.attach();
    for (auto _ : state) {
        mirel::NativeTable table;
        mirel::engine::build_native_table(table);
        benchmark::DoNotOptimize(table);
    }
    state.counters["entries"] = double(s.image->function_count());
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
    Setup& s = setup();
    const unsigned char* base = s.image->at(0);
    const unsigned char* entries = s.image->at(game::layout::function_table);
    const std::uint32_t count = s.image->function_count();
    const auto& blocks = s.image->hash_blocks();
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
