// What an idle tick costs: the module running with nothing to do, called as the game calls
// its cheat-input routine once per frame. An idle tick must allocate nothing, also while a
// timer waits and runs. Then the tick with a thousand timers waiting, and with forty bindings.
#include "bench_module.h"
#include "fake_windows.h"
#include "fake_xinput.h"
#include "game/image.h"
#include "windows/game_input_pads.h"

#include <benchmark/benchmark.h>

namespace {

using bench::host;

void IdleTick(benchmark::State& state) {
    bench::BenchModule mod;
    mod->input_call(); // start-up
    mod->frame();      // first tick
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}
BENCHMARK(IdleTick);

// The timers a benchmark's mod makes in its first tick: `quiet` that are never due while it
// runs and `busy` ones with period `busy_ms`.
struct TimerLoad {
    int quiet = 0;
    int busy = 0;
    std::uint64_t busy_ms = 0;
};
TimerLoad g_load;

void timed_setup(mirel::ModDefinition& mod) {
    mod.add_action("start", [](mirel::ModContext& ctx) -> mirel::Status {
        for (int i = 0; i < g_load.quiet; ++i)
            ctx.timers().every(1000000000, [](mirel::ModContext&) -> mirel::Status { return {}; });
        for (int i = 0; i < g_load.busy; ++i)
            ctx.timers().every(g_load.busy_ms,
                               [](mirel::ModContext&) -> mirel::Status { return {}; });
        return {};
    });
}
constexpr mirel::ModEntry timed_mod = {"timed", "1.0", &timed_setup};

// Ticks 16 ms apart with `load` waiting.
void TicksWithTimers(benchmark::State& state, TimerLoad load) {
    g_load = load;
    bench::BenchModule mod(&timed_mod);
    mod->input_call(); // start-up
    mod->queue_action("start");
    mod->frame();
    // Past the first runs, so that the lists have grown to their working size.
    for (int i = 0; i < 64; ++i) mod->frame(16);
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
}
// The durvik mod's own load: one 200 ms timer, run about every thirteenth tick.
BENCHMARK_CAPTURE(TicksWithTimers, one_200ms_timer, TimerLoad{0, 1, 200});
BENCHMARK_CAPTURE(TicksWithTimers, 1000_waiting_none_due, TimerLoad{1000, 0, 0});
// Ten due in every tick: each pass takes them out of the thousand, sorts, runs and re-arms.
BENCHMARK_CAPTURE(TicksWithTimers, 1000_waiting_10_due, TimerLoad{990, 10, 16});

// Forty actions, each on its own key (A to Z, F1 to F12, Numpad0 and Numpad1), every other
// one with Ctrl: a busy mod's key bindings.
void forty_bindings(mirel::ModDefinition& mod) {
    static const mirel::KeyId ids[40] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
                                         44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 71, 72,
                                         73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 56, 57};
    static constexpr mirel::Str names[40] = {
        "a0",  "a1",  "a2",  "a3",  "a4",  "a5",  "a6",  "a7",  "a8",  "a9",
        "a10", "a11", "a12", "a13", "a14", "a15", "a16", "a17", "a18", "a19",
        "a20", "a21", "a22", "a23", "a24", "a25", "a26", "a27", "a28", "a29",
        "a30", "a31", "a32", "a33", "a34", "a35", "a36", "a37", "a38", "a39"};
    for (int i = 0; i < 40; ++i)
        mod.add_action(names[i], {mirel::Hotkey{i % 2 == 1, false, false, ids[i]}},
                       [](mirel::ModContext&) -> mirel::Status { return {}; });
}
constexpr mirel::ModEntry forty_bindings_mod = {"bench-keys", "1.0", &forty_bindings};

// What else delivers besides the idle XInput pad.
enum class AlsoIdle { nothing, game_record, game_input_pad };

// The game's window in front, no key down, one controller connected and idle: the keyboard
// and controller questions asked per tick. With the game's own controller record in use too,
// or a GameInput gamepad, idle, the keyboard is asked for every key. The fake process and the
// game outlive the module, which holds addresses of their functions.
void idle_ticks_with_40_bindings(benchmark::State& state, AlsoIdle also) {
    mirel::testing::FakeWindows windows;
    mirel::testing::FakeXInput xinput;
    windows.process().add("xinput1_4.dll", xinput.base());
    xinput.connect(0, {});
    sim::game::GameImage game;
    sim::game::GameTableData table = game.game_table();
    bench::BenchModule mod(&forty_bindings_mod);
    if (also == AlsoIdle::game_record) {
        mod->set_game_base(game.base());
        mod->publish_game_table(&table);
        game.set_game_pad(0, {});
    }
    sim::game_input::reset();
    if (also == AlsoIdle::game_input_pad) {
        mod->set_game_base(game.base());
        game.bind_game_input(
            reinterpret_cast<const void*>(&sim::game_input::sim_game_input_create));
        sim::game_input::connect({});
    }
    mod->input_call(); // start-up
    mod->frame();
    windows.reset_counts();
    xinput.reset_counts();
    sim::game_input::reset();
    if (also == AlsoIdle::game_input_pad) sim::game_input::connect({});
    std::uint64_t before = host().allocations();
    for (auto _ : state) mod->frame(16);
    double ticks = double(state.iterations());
    state.counters["GetAsyncKeyState_per_tick"] = double(windows.key_state_calls()) / ticks;
    state.counters["XInputGetState_per_tick"] = double(xinput.calls()) / ticks;
    state.counters["GameInput_readings_per_tick"] =
        double(sim::game_input::counts().readings_asked) / ticks;
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / ticks);
    (void)mod->unload();
}

void IdleTickWith40Bindings(benchmark::State& state) {
    idle_ticks_with_40_bindings(state, AlsoIdle::nothing);
}
BENCHMARK(IdleTickWith40Bindings);

void IdleTickWith40BindingsAndAGameControllerRecord(benchmark::State& state) {
    idle_ticks_with_40_bindings(state, AlsoIdle::game_record);
}
BENCHMARK(IdleTickWith40BindingsAndAGameControllerRecord);

void IdleTickWith40BindingsAndAGameInputPad(benchmark::State& state) {
    idle_ticks_with_40_bindings(state, AlsoIdle::game_input_pad);
}
BENCHMARK(IdleTickWith40BindingsAndAGameInputPad);

} // namespace
