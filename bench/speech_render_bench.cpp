// The speech host's drawing on a tick with 48 talking peds: nothing moved (the frame is built
// and compared, not sent), and one ped walking (a frame built and sent every tick).
#include "bench_module.h"
#include "speech/render/renderer.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace mirel;
using namespace mirel::speech;
using bench::host;

constexpr usize speakers = 48;

class StillScene final : public SpeechScene {
  public:
    Result<Camera> camera() override {
        return Camera{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 60};
    }
    void ui_size(float& w, float& h) override {
        w = 1920;
        h = 1080;
    }
    ScreenState screen_state(u64) override { return {}; }
    Result<PedPlace> find_ped(u64 handle) override {
        float x = float(handle % 8) * 1.5f - 6 + (handle == 1 ? walked : 0);
        float y = 6 + float(handle / 8) * 2;
        return PedPlace{
            EntityRef{handle, 1, EntityKind::Ped}, ScriptHandle{{handle, 0}}, {x, y, 0}, {}};
    }
    Result<Vec3> head_position(const PedPlace& ped) override {
        return Vec3{ped.position.x, ped.position.y, ped.position.z + 1.7f};
    }
    Result<ProbeHit> probe(Vec3, Vec3) override { return ProbeHit{}; }
    Result<u32> show_subtitle(Str) override { return u32(1); }
    void remove_subtitle(u32) override {}
    String missing() override { return String(); }
    float walked = 0;
};

class CountingMovie final : public SpeechMovie {
  public:
    MovieLoadAnswer load() override { return {}; }
    Result<bool> poll_ready() override { return true; }
    Result<i64> call_frame(Str) override {
        ++frames;
        return i64(speakers);
    }
    Result<String> call_text(Str) override { return String(); }
    void remove() override {}
    u64 frames = 0;
};

float width_estimate(Str text, float size) {
    return float(text.size()) * 11.0f * size / 100.0f;
}
float pitch(float size) {
    return 30.0f * size / 100.0f;
}

struct Setup {
    Setup() {
        for (usize i = 0; i < speakers; ++i) {
            texts.push_back("Line number " + std::to_string(i) + " of a ped who has things to say");
            draws.emplace_back();
            SpokenLine line;
            line.ped = i + 1;
            line.text = Str(texts.back().data(), texts.back().size());
            line.label = "Passer-by";
            line.colour = 0xFFD080;
            line.priority = 1;
            line.start_ms = 1000;
            line.end_ms = 1000000000;
            lines.push_back(line);
        }
        for (usize i = 0; i < speakers; ++i) lines[i].draw = &draws[i];
        tick.hosting = true;
        tick.settings = &settings;
        tick.lines = lines.data();
        tick.line_count = lines.size();
        settings.distance = 100;
        // Until every bubble has faded in and every probe has answered.
        for (u64 t = 1000; t < 4000; t += 16) run(t);
    }
    void run(u64 now) {
        tick.now = now;
        renderer.tick(tick);
    }
    bench::BenchModule mod;
    StillScene scene;
    CountingMovie movie;
    LogCap caps;
    SpeechSettings settings;
    Renderer renderer{scene, movie, caps, TextMetrics{width_estimate, pitch}};
    std::vector<std::string> texts;
    std::deque<LineDraw> draws;
    std::vector<SpokenLine> lines;
    RenderTick tick;
};

void SpeechDrawNothingChanged(benchmark::State& state) {
    auto setup = std::make_unique<Setup>();
    u64 sent = setup->movie.frames;
    if (sent < 2 || setup->renderer.frame().empty()) state.SkipWithError("nothing was drawn");
    std::uint64_t before = host().allocations();
    u64 now = 4000;
    // Probes stay due every 400 ms; the view they give does not change.
    for (auto _ : state) setup->run(now += 16);
    state.counters["allocations_per_tick"] =
        benchmark::Counter(double(host().allocations() - before) / double(state.iterations()));
    if (setup->movie.frames != sent) state.SkipWithError("an unchanged frame was sent");
}
BENCHMARK(SpeechDrawNothingChanged);

void SpeechDrawFrameSent(benchmark::State& state) {
    auto setup = std::make_unique<Setup>();
    u64 sent = setup->movie.frames;
    u64 now = 4000;
    for (auto _ : state) {
        // To and fro over 2 m, some 8 px a tick.
        setup->scene.walked = float((now / 16) % 40) * 0.05f;
        setup->run(now += 16);
    }
    state.counters["frames_per_tick"] =
        benchmark::Counter(double(setup->movie.frames - sent) / double(state.iterations()));
    if (setup->movie.frames - sent < u64(state.iterations()) * 9 / 10)
        state.SkipWithError("changed frames were not sent");
}
BENCHMARK(SpeechDrawFrameSent);

} // namespace
