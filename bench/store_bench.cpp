// The store's costs: an idle tick once the store has been used and written (it must
// allocate nothing), and one write of a 100-entry store through the files.
#include "bench_module.h"
#include "storage/store.h"
#include "sys/link.h"

#include <benchmark/benchmark.h>

namespace {

using bench::host;

constexpr int entries = 100;

mirel::String key_of(int i) {
    return mirel::format("bench.key_{}", i);
}

void fill_setup(mirel::ModDefinition& mod) {
    mod.add_action("fill", [](mirel::ModContext& ctx) -> mirel::Status {
        // The fitness mod's shape: a repeating 200 ms timer waits between its ticks.
        ctx.timers().every(200, [](mirel::ModContext&) -> mirel::Status { return {}; });
        for (int i = 0; i < entries; ++i)
            if (mirel::Status set = ctx.store().set_uint(key_of(i), mirel::u64(i)); !set)
                return set;
        return {};
    });
}
constexpr mirel::ModEntry fill_mod = {"bench-store", "1.0", &fill_setup};

// Idle frames of a mod that has used its store (read, changed, written: clean again) and has one
// 200 ms timer waiting: the frames between two timer runs must not allocate.
void IdleTickWithCleanStoreAndATimer(benchmark::State& state) {
    sim::GameFolders folders;
    bench::BenchModule mod(&fill_mod);
    mod->use_game_folders(folders);
    mod->input_call(); // start-up
    mod->queue_action("fill");
    mod->frame();     // the store is read and changed
    mod->frame(1000); // and written
    if (!sim::file_exists(host().game_dir() + "mods/bench-store/store.txt"))
        state.SkipWithError("the store was not written");
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}
BENCHMARK(IdleTickWithCleanStoreAndATimer);

// One change and the write it brings a second later: the text built, the folders checked,
// a temporary file written and flushed, then moved over store.txt.
void StoreWriteOf100Entries(benchmark::State& state) {
    sim::GameFolders folders;
    bench::BenchModule mod;
    mod->use_game_folders(folders);
    // No entry point runs here: the game table is taken as an entry would.
    mirel::link::check_game_table(MIREL_GAME_TABLE);
    mirel::storage::Store store("bench-write");
    mirel::u64 now = 1000;
    for (int i = 0; i < entries; ++i) (void)store.set_uint(key_of(i), mirel::u64(i), now);
    for (auto _ : state) {
        (void)store.set_uint("bench.key_0", now, now);
        now += mirel::storage::quiet_ms;
        store.tick(now);
    }
    if (store.dirty()) state.SkipWithError("the store was not written");
}
BENCHMARK(StoreWriteOf100Entries)->Unit(benchmark::kMicrosecond);

// Reading a store file near its 16 MiB limit: 450,000 lines, one in ten repeating an earlier
// key. The repeats are merged by sorting, so a large file costs n log n, not n squared.
void StoreReadLarge(benchmark::State& state) {
    bench::BenchModule mod;
    const int lines = bench::small_inputs() ? 4500 : 450000;
    mirel::String text;
    text.append(mirel::storage::store_header);
    text.push('\n');
    for (int i = 0; i < lines; ++i)
        mirel::format_into(text, "mod.key_{}\tvalue number {}\n", i % 10 == 9 ? i / 2 : i, i);
    mirel::usize kept = 0;
    for (auto _ : state) {
        mirel::storage::ReadStore read = mirel::storage::read_store(text);
        kept = read.entries.size();
        benchmark::DoNotOptimize(read.entries.data());
    }
    state.counters["input_MB"] = double(text.size()) / 1e6;
    state.counters["entries"] = double(kept);
}
BENCHMARK(StoreReadLarge)->Unit(benchmark::kMillisecond);

} // namespace
