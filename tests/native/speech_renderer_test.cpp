// The speech host's drawing against a small scene and movie of the test's own: what reaches
// the movie, the game's subtitles and the log as peds talk, hide, move and stop.
#include "game_fixture.h"
#include "speech_test_metrics.h"

#include "speech/render/renderer.h"
#include "sys/utf8.h"

#include <deque>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using namespace speech;

// Ticks a Renderer by hand against a scripted scene and movie and checks what comes out. A test
// puts peds into the scene and lines into talks; tick() turns the lines into SpokenLines, adds
// those taken off since the last tick and passes them on with a time the test chooses. Results are
// read from the calls the two fakes record, the renderer's current frame and the host's debug
// output. A line's LineDraw stays in the fixture between ticks at the same index as its Talk, and
// that pairing must hold.
struct Ped {
    u64 handle;
    Vec3 position;
    bool behind_wall = false;
};

class FakeScene final : public SpeechScene {
  public:
    Result<Camera> camera() override {
        if (!has_camera) return Error::unsupported("camera");
        return view;
    }
    void ui_size(float& w, float& h) override {
        w = 1920;
        h = 1080;
    }
    ScreenState screen_state(u64) override { return state; }
    // The handle also serves as the first value of the EntityRef and the first word of the script
    // handle; the vehicle stays empty. A handle with no ped in the list gives entity_gone.
    Result<PedPlace> find_ped(u64 handle) override {
        for (const Ped& p : peds)
            if (p.handle == handle)
                return PedPlace{EntityRef{handle, 1, EntityKind::Ped},
                                ScriptHandle{{handle, 0}},
                                p.position,
                                {}};
        return Error::entity_gone();
    }
    Result<Vec3> head_position(const PedPlace& ped) override {
        Vec3 head = ped.position;
        head.z += 1.7f;
        return head;
    }
    // The target's x and y are compared exactly, which works because head_position copies them
    // from the ped and changes just z. Two peds on one spot would share a wall. The call is
    // counted whether it hits or not.
    Result<ProbeHit> probe(Vec3, Vec3 to) override {
        ++probes;
        for (const Ped& p : peds)
            if (p.position.x == to.x && p.position.y == to.y && p.behind_wall)
                return ProbeHit{true, {to.x * 0.5f, to.y * 0.5f, to.z}, {}, {}, {}};
        return ProbeHit{};
    }
    // The id is the count so far, so the first subtitle is 1, the number the tests expect in
    // removed.
    Result<u32> show_subtitle(Str text) override {
        shown.emplace_back(text.data(), text.size());
        return u32(shown.size());
    }
    void remove_subtitle(u32 id) override { removed.push_back(id); }
    String missing() override { return String(Str(lacking.data(), lacking.size())); }

    // At the origin, looking along +y: peds at y = 10 are in front, those at y = -10 behind.
    Camera view{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 90};
    bool has_camera = true;
    ScreenState state;
    std::vector<Ped> peds;
    int probes = 0;
    std::vector<std::string> shown;
    std::vector<u32> removed;
    std::string lacking;
};

class FakeMovie final : public SpeechMovie {
  public:
    MovieLoadAnswer load() override {
        ++loads;
        return answer;
    }
    // With polls_before_ready at 1 the first poll says false and the second true. never_ready
    // gives an error instead of false, and the renderer then falls back to the game's subtitles.
    Result<bool> poll_ready() override {
        if (never_ready) return Error::refused("the movie isn't ready yet");
        return ++polls > polls_before_ready;
    }
    // The frame is recorded before it may be refused or failed, so frames counts attempts. A
    // refusal is an Error, a failure the value -1; otherwise the answer is the number of items: 0
    // for "", 2 for two items parted by a '\n'.
    Result<i64> call_frame(Str frame) override {
        frames.emplace_back(frame.data(), frame.size());
        if (refuse_frames) return Error::refused("the movie refused the call");
        if (fail_frames) return i64(-1);
        if (frame.empty()) return i64(0);
        i64 lines = 1;
        for (char c : frame) lines += c == '\n';
        return lines;
    }
    // Whatever is asked besides the stage gets the text that the tests look for as the reason
    // behind a failed or refused frame.
    Result<String> call_text(Str function) override {
        if (function == Str("root.speech_stage")) return String("stage 1");
        return String("no such font");
    }
    void remove() override { ++removes; }

    MovieLoadAnswer answer;
    int polls_before_ready = 1;
    bool never_ready = false;
    int polls = 0, loads = 0, removes = 0;
    bool refuse_frames = false, fail_frames = false;
    std::vector<std::string> frames;
};

struct Talk {
    u64 ped;
    std::string text;
    u8 priority = 1;
    u8 display = 0;
    u64 start = 1000, end = 20000;
    std::string label = "";
};

class SpeechRendererTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        renderer = std::make_unique<Renderer>(scene, movie, caps, speech_test::even_metrics);
    }
    void TearDown() override {
        renderer.reset();
        GameTest::TearDown();
    }

    // Both containers grow together, and the new line starts with a fresh LineDraw.
    void say(const Talk& t) {
        talks.push_back(t);
        draws.emplace_back();
    }
    // The line of `ped` ends: the board takes it off.
    void end_line(u64 ped) {
        for (usize i = 0; i < talks.size(); ++i)
            if (talks[i].ped == ped) {
                // The draw state is copied out before its slot is erased, since the renderer gets
                // a pointer to it on the next tick. ended is a deque that grows at the back, so
                // pointers to earlier entries stay good.
                ended.push_back(draws[i]);
                off.push_back(LineTakenOff{ped, &ended.back()});
                talks.erase(talks.begin() + std::ptrdiff_t(i));
                draws.erase(draws.begin() + std::ptrdiff_t(i));
                return;
            }
    }
    // Hands over each talk whatever its start and end times say; a line leaves when end_line or
    // the test takes it out. The SpokenLines are built anew because they point into talks and
    // draws, where an erase may have moved things.
    void tick(u64 at) {
        now = at;
        std::vector<SpokenLine> lines;
        for (usize i = 0; i < talks.size(); ++i) {
            const Talk& t = talks[i];
            SpokenLine line;
            line.ped = t.ped;
            line.text = Str(t.text.data(), t.text.size());
            line.label = Str(t.label.data(), t.label.size());
            line.colour = 0xFFFFFF;
            line.priority = t.priority;
            line.display = t.display;
            line.start_ms = t.start;
            line.end_ms = t.end;
            line.draw = &draws[i];
            lines.push_back(line);
        }
        RenderTick r;
        r.now = at;
        r.hosting = hosting;
        r.settings = &settings;
        r.lines = lines.data();
        r.line_count = lines.size();
        r.taken_off = off.data();
        r.taken_off_count = off.size();
        renderer->tick(r);
        // Cleared so that an ended line is reported on one tick and not again.
        off.clear();
    }
    // Stops at the last step that doesn't pass end: from 900 in steps of 500, an end of 12000
    // stops at 11900.
    void run_until(u64 end, u64 step = 100) {
        while (now + step <= end) tick(now + step);
    }
    // Drops what stands before "speech: " and the line end, so that tests can compare whole lines.
    std::vector<std::string> speech_lines() const {
        std::vector<std::string> out;
        for (std::string line : host().debug_output()) {
            auto at = line.find("speech: ");
            if (at == std::string::npos) continue;
            line = line.substr(at);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            out.push_back(line);
        }
        return out;
    }
    int lines_with(const std::string& text) const {
        int n = 0;
        for (const auto& l : speech_lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    std::string frame() const {
        return std::string(renderer->frame().data(), renderer->frame().size());
    }
    // The kind letters of the frame's items: "bs" for a bubble and a subtitle.
    std::string kinds() const {
        std::string f = frame(), out;
        if (f.empty()) return out;
        out += f[0];
        // The bound on i + 1 keeps a '\n' at the very end from reading past the string.
        for (usize i = 0; i + 1 < f.size(); ++i)
            if (f[i] == '\n') out += f[i + 1];
        return out;
    }
    // The opacity field of the first item, or -1 without one.
    int first_opacity() const {
        std::string f = frame();
        if (f.empty()) return -1;
        usize at = 0;
        // Fields are parted by tabs: four steps past a tab land on the fifth field, and stoi stops
        // at the first character that isn't part of the number. The -1 above keeps "nothing drawn"
        // apart from an opacity of 0.
        for (int field = 0; field < 4; ++field) at = f.find('\t', at) + 1;
        return std::stoi(f.substr(at));
    }

    FakeScene scene;
    FakeMovie movie;
    LogCap caps;
    SpeechSettings settings;
    std::unique_ptr<Renderer> renderer;
    std::vector<Talk> talks;
    std::deque<LineDraw> draws;
    std::vector<LineTakenOff> off;
    std::deque<LineDraw> ended;
    bool hosting = true;
    u64 now = 900;
};

// Hosting by itself doesn't load the movie; a line does, even one that ends up hidden. The last
// tick shows that the empty frame isn't repeated while nothing is drawn.
TEST_F(SpeechRendererTest, TheMovieLoadsWithTheFirstLineIsSetUpOnceAndTakesAnEmptyFrame) {
    run_until(3000); // hosting, nobody talks: no movie
    EXPECT_EQ(movie.loads, 0);
    settings.mode = SpeechMode::Bubbles;
    say({0x10, "Behind", 0, 0, 3000, 9000}); // an ambient line behind the camera: hidden
    scene.peds = {{0x10, {0, -10, 0}}};
    tick(3016); // loaded, still loading
    tick(3032); // ready
    tick(3048);
    EXPECT_EQ(movie.loads, 1);
    EXPECT_EQ(movie.frames, std::vector<std::string>{""});
    EXPECT_EQ(speech_lines(),
              (std::vector<std::string>{
                  "speech: movie loaded (this mod draws every mod's speech lines)",
                  "speech: ped 0x10 line shown as Hidden (10.2 m, on screen false, line of sight "
                  "unknown)",
                  "speech: movie ready (set up: Ok(stage 1), empty frame: Ok(0))"}));
    EXPECT_EQ(renderer->movie_state(), Renderer::MovieState::ready);
}

TEST_F(SpeechRendererTest, WithoutTheMovieLinesGoOnceToTheGamesSubtitles) {
    struct Case {
        MovieLoadOutcome outcome;
        bool never_ready;
        const char* line;
    } cases[] = {
        {MovieLoadOutcome::no_movie, false,
         "speech: no movie (the game's movie store is missing); lines go to the game's "
         "subtitles"},
        {MovieLoadOutcome::cannot_show, false,
         "speech: movie can't be shown (the game's movie store is missing); lines go to the "
         "game's subtitles"},
        {MovieLoadOutcome::loaded, true,
         "speech: movie can't be shown (the movie isn't ready yet); lines go to the game's "
         "subtitles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The fixture is already set up when the loop starts, so a case first takes it down: that
        // destroys the renderer before the scene, movie and caps it was built on are replaced, and
        // SetUp then makes a new one.
        TearDown();
        scene = FakeScene{};
        movie = FakeMovie{};
        caps = LogCap{};
        talks.clear();
        draws.clear();
        now = 900;
        SetUp();
        movie.answer = {c.outcome, Error::unsupported("the game's movie store is missing")};
        movie.never_ready = c.never_ready;
        scene.peds = {{0x10, {0, 10, 0}}};
        say({0x10, "Hello   there", 1, 0, 1000, 5000, "Bob"});
        run_until(2000);
        EXPECT_EQ(lines_with(c.line), 1);
        EXPECT_TRUE(renderer->subtitles_fallback());
        // One entry after eleven ticks: the line is given once, with its label in front and its
        // white space evened.
        EXPECT_EQ(scene.shown, std::vector<std::string>{"Bob: Hello there"});
        EXPECT_TRUE(movie.frames.empty());
        end_line(0x10);
        tick(5000);
        EXPECT_EQ(scene.removed, std::vector<u32>{1});
    }
}

TEST_F(SpeechRendererTest, APedBehindAWallFadesOutAndComesBack) {
    scene.peds = {{0x2A, {0, 10, 0}}};
    say({0x2A, "Over here!"});
    run_until(3000);
    EXPECT_EQ(kinds(), "b");
    EXPECT_EQ(first_opacity(), 100);

    scene.peds[0].behind_wall = true;
    // With probes 400 ms apart from 1000 on, the ped is looked at once in this stretch, at 3400;
    // the second miss comes at 3800, in the loop below.
    run_until(3500);
    EXPECT_EQ(lines_with("out of sight"), 0) << "one miss does not cover a visible line";
    std::vector<int> fading;
    while (now < 5000) {
        tick(now + 100);
        fading.push_back(first_opacity());
    }
    EXPECT_EQ(lines_with("speech: ped 0x2a out of sight (covered)"), 1);
    EXPECT_EQ(kinds(), "");
    // It faded over several ticks rather than vanishing at once.
    int partial = 0;
    // Leaves out both a full 100 and the -1 read once the frame is empty.
    for (int o : fading) partial += o > 0 && o < 100;
    EXPECT_GE(partial, 2);

    scene.peds[0].behind_wall = false;
    run_until(7000);
    EXPECT_EQ(lines_with("speech: ped 0x2a back in sight"), 1);
    EXPECT_EQ(lines_with("out of sight"), 1);
    EXPECT_EQ(kinds(), "b");
    EXPECT_EQ(first_opacity(), 100);
}

TEST_F(SpeechRendererTest, BehindTheCameraBubbleModeHidesAndAutoMakesASubtitle) {
    struct Case {
        SpeechMode mode;
        u8 priority;
        const char* kinds;
        const char* line;
    } cases[] = {
        {SpeechMode::Bubbles, 0, "",
         "line shown as Hidden (10.0 m, on screen false, line of "
         "sight unknown)"},
        {SpeechMode::Auto, 1, "s",
         "line shown as Subtitle (10.0 m, on screen false, line of "
         "sight unknown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The old line is dropped without end_line, so the renderer isn't told of it as taken off.
        // Time runs on from case to case, and clearing the log keeps the counts to one case.
        talks.clear();
        draws.clear();
        host().clear_debug_output();
        settings.mode = c.mode;
        // The logged distances fit a point 2.02 above the ped's position: at z = -2.02 it is level
        // with the camera, 10.0 m away, while a ped at z = 0 gives the square root of 100 + 4.08,
        // the 10.2 m of the first test.
        scene.peds = {{0x7, {0, -10, -2.02f}}};
        say({0x7, "Behind you", c.priority});
        run_until(now + 1000);
        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(lines_with(std::string("speech: ped 0x7 ") + c.line), 1);
        EXPECT_EQ(scene.probes, 0) << "only peds on screen are probed";
    }
}

TEST_F(SpeechRendererTest, TwoSubtitlesAreDrawnAndTheThirdWhenOneEnds) {
    settings.mode = SpeechMode::Subtitles;
    scene.peds = {{1, {0, 10, 0}}, {2, {2, 10, 0}}, {3, {-2, 10, 0}}};
    say({1, "first"});
    say({2, "second"});
    say({3, "third"});
    run_until(2000);
    EXPECT_EQ(kinds(), "ss");
    EXPECT_EQ(frame().find("third"), std::string::npos);
    EXPECT_NE(frame().find("first"), std::string::npos);
    end_line(1);
    // One tick is enough: the ended subtitle leaves the frame at once and the waiting line takes
    // its place.
    tick(2100);
    EXPECT_EQ(kinds(), "ss");
    EXPECT_NE(frame().find("third"), std::string::npos);
    EXPECT_EQ(frame().find("first"), std::string::npos);
}

TEST_F(SpeechRendererTest, AFrameThatDidNotChangeIsNotSentAgain) {
    scene.peds = {{0x2A, {0, 10, 0}}};
    say({0x2A, "Standing still"});
    run_until(3000);
    // At least the empty frame of the set-up and one with the line in it.
    usize sent = movie.frames.size();
    ASSERT_GE(sent, 2u);
    EXPECT_EQ(movie.frames.back(), frame());
    run_until(6000);
    EXPECT_EQ(movie.frames.size(), sent);
    // Said once for the count, not for every frame of the fade-in.
    EXPECT_EQ(lines_with("speech: drawing 1 line(s)"), 1);
    scene.peds.push_back({0x2B, {2, 10, 0}});
    say({0x2B, "Me too", 1, 0, 6000, 20000});
    run_until(7000);
    EXPECT_EQ(lines_with("speech: drawing 2 line(s)"), 1);
}

TEST_F(SpeechRendererTest, FrameFailuresAreLoggedOnceAndAFailedFrameIsSentAgain) {
    scene.peds = {{0x2A, {0, 10, 0}}};
    say({0x2A, "Hi"});
    run_until(3000);
    movie.fail_frames = true;
    scene.peds[0].position.x = 1; // a new frame
    tick(3100);
    tick(3200);
    tick(3300);
    // The movie's -1 carries no reason, so the renderer asks for it through call_text. The tab
    // after the item's letter is logged as a backslash and a t.
    EXPECT_EQ(lines_with("speech: the movie failed on the frame: no such font; frame b\\t"), 1);
    EXPECT_EQ(movie.frames.size() >= 3 && movie.frames.end()[-1] == movie.frames.end()[-2], true)
        << "a frame the movie failed on is sent again";

    movie.fail_frames = false;
    movie.refuse_frames = true;
    scene.peds[0].position.x = 2;
    tick(3400);
    // The refused frame of 3400 is already counted here. 3500 has the same frame and sends
    // nothing; 3600 has a moved ped and sends one, hence sent + 1.
    usize sent = movie.frames.size();
    tick(3500);
    scene.peds[0].position.x = 3;
    tick(3600);
    EXPECT_EQ(lines_with("speech: the movie didn't take the frame: the game refused: the movie "
                         "refused the call (no such font); frame b\\t"),
              1);
    EXPECT_EQ(movie.frames.size(), sent + 1) << "a refused frame is not sent again";
}

TEST_F(SpeechRendererTest, APauseACutsceneOrAMenuClearsTheScreen) {
    scene.peds = {{0x2A, {0, 10, 0}}};
    say({0x2A, "Hi"});
    run_until(2000);
    scene.state.paused = true;
    run_until(2200);
    EXPECT_EQ(kinds(), "b") << "a short pause draws on";
    run_until(2400);
    EXPECT_EQ(kinds(), "");
    EXPECT_EQ(movie.frames.back(), "");
    scene.state.paused = false;
    // The menu comes up before the tick that would see the pause over, so the log goes from one
    // reason to the other without a "screen clear" between them.
    scene.state.menu_up = true;
    tick(2500);
    scene.state.menu_up = false;
    tick(2600);
    EXPECT_EQ(kinds(), "b");
    std::vector<std::string> reasons;
    for (const auto& l : speech_lines())
        if (l.find("speech: game") == 0 || l.find("speech: menu") == 0 ||
            l.find("speech: screen") == 0)
            reasons.push_back(l);
    EXPECT_EQ(reasons, (std::vector<std::string>{"speech: game paused", "speech: menu",
                                                 "speech: screen clear: lines shown"}));
}

TEST_F(SpeechRendererTest, AtMostTwoProbesATickAndOneALinePer400Ms) {
    scene.peds = {{1, {0, 10, 0}}, {2, {1, 10, 0}}, {3, {-1, 10, 0}}};
    say({1, "a"});
    say({2, "b"});
    say({3, "c"});
    // Three lines are due but two are probed; the third waits for the next tick.
    tick(1000);
    EXPECT_EQ(scene.probes, 2);
    tick(1016);
    EXPECT_EQ(scene.probes, 3);
    run_until(1384, 16); // nobody is due before 1400
    EXPECT_EQ(scene.probes, 3);
    // The two probed at 1000 are due again; the third, probed at 1016, isn't until 1416, so the
    // count goes from 3 to 5.
    tick(1400);
    EXPECT_EQ(scene.probes, 5);
}

TEST_F(SpeechRendererTest, SpeechLogLinesStopAtTheSharedCap) {
    scene.peds = {{1, {0, 10, 0}}};
    for (u64 i = 0; i < 70; ++i) {
        talks.clear();
        draws.clear();
        say({1, "line " + std::to_string(i), 1, 0, now, now + 1000});
        tick(now + 100);
    }
    EXPECT_LE(speech_lines().size(), 62u); // the two movie lines are not counted
    // Both sorts of line share one count and together make up the whole 60.
    EXPECT_EQ(lines_with("line shown as"), 60 - lines_with("drawing"));
}

TEST_F(SpeechRendererTest, TheStatusLineComesEvery10SecondsWhileLinesAreSaid) {
    run_until(12000, 500);
    EXPECT_EQ(lines_with("line(s) being said"), 0) << "an idle board says nothing";
    scene.peds = {{1, {0, 10, 0}}};
    say({1, "Hi", 1, 0, 12000, 60000});
    // Ticks go from 11900 to 41900, which is room for three status lines. The text matched below
    // stops before the number of skipped steps, which isn't checked.
    run_until(42000, 500); // 30 s of talk
    EXPECT_EQ(lines_with("speech: 1 line(s) being said, 0 waiting, 1 drawn (bubble steps "
                         "skipped: "),
              3);
}

TEST_F(SpeechRendererTest, AModThatStopsHostingClearsItsFrameAndUnloadRemovesTheMovie) {
    scene.peds = {{1, {0, 10, 0}}};
    say({1, "Hi"});
    run_until(2000);
    hosting = false;
    // The first tick without hosting sends an empty frame to wipe the screen; those after it send
    // nothing.
    tick(2100);
    EXPECT_EQ(movie.frames.back(), "");
    usize sent = movie.frames.size();
    run_until(3000);
    EXPECT_EQ(movie.frames.size(), sent);
    renderer->unload(nullptr, 0);
    EXPECT_EQ(movie.removes, 1);
}

TEST_F(SpeechRendererTest, AHostSaysOnceWhatTheGameLacks) {
    scene.lacking = "the game camera, the game's subtitle display";
    scene.peds = {{1, {0, 10, 0}}};
    say({1, "Hi"});
    run_until(1500);
    // Hosting stops and starts again to show that the notice isn't repeated for the second spell.
    hosting = false;
    tick(1600);
    hosting = true;
    run_until(2000);
    EXPECT_EQ(lines_with("speech: this game build doesn't offer the game camera, the game's "
                         "subtitle display; lines that need it aren't drawn"),
              1);
}

TEST_F(SpeechRendererTest, AHostThatStopsTakesItsGameSubtitlesOff) {
    movie.answer = {MovieLoadOutcome::no_movie, Error::not_found()};
    scene.peds = {{1, {0, 10, 0}}};
    say({1, "Hi"});
    run_until(1500);
    ASSERT_EQ(scene.shown, std::vector<std::string>{"Hi"});
    hosting = false;
    tick(1600);
    EXPECT_EQ(scene.removed, std::vector<u32>{1});
    hosting = true; // hosting again: the line is given once more
    // The line still has its old LineDraw, yet it is shown again, since its first subtitle was
    // removed.
    run_until(2000);
    EXPECT_EQ(scene.shown, (std::vector<std::string>{"Hi", "Hi"}));
}

TEST_F(SpeechRendererTest, AModThatNeverHostsLoadsNothing) {
    hosting = false;
    scene.peds = {{1, {0, 10, 0}}};
    say({1, "Hi"});
    run_until(3000);
    EXPECT_EQ(movie.loads, 0);
    EXPECT_TRUE(movie.frames.empty());
    EXPECT_EQ(scene.probes, 0);
    EXPECT_TRUE(speech_lines().empty());
}

} // namespace
} // namespace mirel::testing
