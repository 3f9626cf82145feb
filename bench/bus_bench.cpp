// The bus's share of a tick with 64 mods attached and nothing new (the heartbeat and one look
// at the event head, no allocation), reading and dispatching a full ring of events, one host
// election over a full export table, and attaching.
#include "bench_module.h"
#include "bus/attachment.h"
#include "bus/election.h"
#include "bus/values.h"
#include "fake_bus_memory.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bench::host;
using namespace mirel;

// A block with `others` mods attached, each with `exports_each` exports.
struct Crowd {
    explicit Crowd(int others, int exports_each = 0) : mods(std::size_t(others)) {
        std::vector<bus::ExportSpec> exports;
        for (int e = 0; e < exports_each; ++e)
            exports.push_back(e == 0   ? bus::ExportSpec{bus::menu_kind, "menu", "Some Mod"}
                              : e == 1 ? bus::ExportSpec{bus::pad_kind, "pad_host", "4"}
                              : e == 2 ? bus::ExportSpec{bus::speech_kind, "speech_host", "1"}
                                       : bus::ExportSpec{1, "extra", "value"});
        for (int i = 0; i < others; ++i) {
            names.push_back("mirel-crowd" + std::to_string(i));
            bus::AttachRequest request{Str(names.back().data(), names.back().size()),
                                       "1.0",
                                       0,
                                       100000,
                                       exports.data(),
                                       exports.size()};
            mods[std::size_t(i)].attach(memory.platform(), request);
        }
    }
    mirel::testing::FakeBusMemory memory;
    std::vector<bus::Attachment> mods;
    std::vector<std::string> names;
};

// The runtime's idle tick, attached among 63 other mods: compare with IdleTick.
void BusIdleTick(benchmark::State& state) {
    bench::BenchModule mod;
    Crowd crowd(63);
    rt_state().bus_platform = &crowd.memory.platform();
    mod->input_call(); // start-up, joining as the 64th
    if (!rt_state().bus.attached()) state.SkipWithError("not attached");
    mod->frame();
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    rt_state().bus.detach();
}
BENCHMARK(BusIdleTick);

// Only the bus's steps of such a tick.
void BusHeartbeatAndHead(benchmark::State& state) {
    bench::BenchModule mod;
    Crowd crowd(64);
    bus::Attachment& me = crowd.mods[63];
    Vec<bus::ReceivedEvent> events;
    u64 now = 100000;
    std::uint64_t before = host().allocations();
    for (auto _ : state) {
        me.heartbeat(++now);
        me.read_events(events);
        benchmark::DoNotOptimize(events.size());
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}
BENCHMARK(BusHeartbeatAndHead);

// 256 events posted by another mod, read and decoded (two values each), as the event step does.
void BusRead256Events(benchmark::State& state) {
    bench::BenchModule mod;
    Crowd crowd(2);
    Vec<bus::Value> values;
    values.push(bus::Value::integer(7));
    values.push(bus::Value::text("a short line of text"));
    Vec<u8> payload;
    bus::encode(payload, values);
    Vec<bus::ReceivedEvent> events;
    usize decoded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 256; ++i)
            (void)crowd.mods[0].post_event("bench.event", payload.data(), payload.size());
        state.ResumeTiming();
        crowd.mods[1].read_events(events);
        for (const bus::ReceivedEvent& e : events)
            if (bus::decode(e.payload(), e.payload_size())) ++decoded;
    }
    if (decoded != 256 * std::size_t(state.iterations())) state.SkipWithError("events lost");
}
BENCHMARK(BusRead256Events);

// One election over 512 exports: 64 mods with 8 each.
void BusElection512Exports(benchmark::State& state) {
    bench::BenchModule mod;
    Crowd crowd(64, 8);
    bus::Listing listing;
    std::uint64_t hosts = 0;
    for (auto _ : state) {
        crowd.mods[0].list(listing, 100000);
        hosts += bus::speech_host_slot(listing).value_or(99);
        hosts += bus::pad_host_menu(listing).value_or(99);
    }
    benchmark::DoNotOptimize(hosts);
    if (listing.exports().size() != 512) state.SkipWithError("the table is not full");
}
BENCHMARK(BusElection512Exports);

// Attaching as the 64th mod with four exports, then detaching for the next round.
void BusAttach(benchmark::State& state) {
    bench::BenchModule mod;
    Crowd crowd(63, 4);
    bus::ExportSpec exports[] = {{bus::menu_kind, "menu", "Bench"},
                                 {bus::pad_kind, "pad_host", "4"},
                                 {bus::pad_kind, "pad_chord", "View+DPadDown;600"},
                                 {bus::speech_kind, "speech_host", "1"}};
    host().set_echo_debug_output(false);
    for (auto _ : state) {
        bus::Attachment me;
        me.attach(crowd.memory.platform(), {"mirel-bench", "1.0", 0, 100000, exports, 4});
        me.detach();
    }
}
BENCHMARK(BusAttach);

} // namespace
