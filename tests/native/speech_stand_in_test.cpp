// The stand-in game's side of speech where it can be wrong: walls that probes hit, peds that
// walk with their heads, the game's subtitle display, and the speech movie's root calls with
// their answers, read back through the module's own movie call.
#include "engine/game_exports.h"
#include "engine/movie_store.h"
#include "game/speech_frame.h"
#include "game/speech_functions.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace mirel::testing {
namespace {

namespace game = sim::game;

TEST(StandInWalls, AProbeEntersTheNearestWallOnItsWay) {
    const std::vector<game::Wall> walls = {
        {{4, -1, 0}, {5, 1, 3}, 0},   // across the x axis at 4..5
        {{9, -1, 0}, {10, 1, 3}, 77}, // further on, the body of entity 77
    };
    // `at`, `normal` and `entity` count only when `hit` is true. Rows that expect a miss leave
    // them empty, because the loop moves on before it reads them.
    struct Case {
        const char* name;
        game::Point from, to;
        bool hit;
        game::Point at, normal;
        std::uint64_t entity;
    };
    // Distance along the probe decides, not the order of the list: going +x the first wall's face
    // at x = 4 is met, coming back the second wall's far face at x = 10. A probe that starts
    // inside a box has crossed no face, so its hit is the start point itself with a zero normal.
    const Case cases[] = {
        {"through both: the nearer one", {0, 0, 1}, {20, 0, 1}, true, {4, 0, 1}, {-1, 0, 0}, 0},
        {"from the far side", {20, 0, 1}, {0, 0, 1}, true, {10, 0, 1}, {1, 0, 0}, 77},
        {"stops short of the first", {0, 0, 1}, {3.9f, 0, 1}, false, {}, {}, 0},
        {"ends inside the first", {0, 0, 1}, {4.5f, 0, 1}, true, {4, 0, 1}, {-1, 0, 0}, 0},
        {"over the top", {0, 0, 3.5f}, {20, 0, 3.5f}, false, {}, {}, 0},
        {"passes beside, parallel", {0, 2, 1}, {20, 2, 1}, false, {}, {}, 0},
        {"starts inside: hit at once", {4.5f, 0, 1}, {20, 0, 1}, true, {4.5f, 0, 1}, {0, 0, 0}, 0},
        {"down onto the top", {4.5f, 0, 10}, {4.5f, 0, 0}, true, {4.5f, 0, 3}, {0, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto hit = game::first_wall_hit(c.from, c.to, walls);
        // An ASSERT, because the checks below dereference `hit`.
        ASSERT_EQ(hit.has_value(), c.hit);
        if (!c.hit) continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(hit->position[i], c.at[i]) << i;
            // Exact comparison works for normals: a face along the axes has only 0, 1 and -1 in
            // its normal, and -0 equals 0.
            EXPECT_EQ(hit->normal[i], c.normal[i]) << i;
        }
        EXPECT_EQ(hit->entity, c.entity);
    }
}

TEST(StandInCamera, LookingAtAPointGivesUprightUnitAxes) {
    game::CameraModel camera;
    // (3, 4, 0) is 5 long, so forward is (3/5, 4/5). Right is forward turned a quarter clockwise
    // seen from above: (0.8, -0.6).
    ASSERT_TRUE(camera.look_at({0, 0, 0}, {3, 4, 0}));
    EXPECT_FLOAT_EQ(camera.forward[0], 0.6f);
    EXPECT_FLOAT_EQ(camera.forward[1], 0.8f);
    // Right of a camera looking along +y is +x; up stays +z.
    EXPECT_FLOAT_EQ(camera.right[0], 0.8f);
    EXPECT_FLOAT_EQ(camera.right[1], -0.6f);
    EXPECT_FLOAT_EQ(camera.up[2], 1);
    // Nowhere to look, or straight down: the camera stays as it was.
    EXPECT_FALSE(camera.look_at({1, 1, 1}, {1, 1, 1}));
    // Straight down is parallel to +z, so no sideways direction follows from the two. A refused
    // call must not leave half a result: forward keeps its 0.8, and the position stays at height 0
    // instead of taking the 10.
    EXPECT_FALSE(camera.look_at({0, 0, 10}, {0, 0, 0}));
    EXPECT_FLOAT_EQ(camera.forward[1], 0.8f);
    EXPECT_EQ(camera.position[2], 0);
}

TEST(StandInSubtitles, TheDisplayRecordsWhatItShowsAndRemoves) {
    game::SubtitleDisplay d;
    std::uint32_t a = d.show("Bob: one", 2000);
    std::uint32_t b = d.show("two", 3000);
    // A refused show returns 0, as further down, so the id of a shown text has to be something
    // else.
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(d.remove(a));
    EXPECT_FALSE(d.remove(a)); // gone already: nothing changes
    ASSERT_EQ(d.showing.size(), 1u);
    EXPECT_EQ(d.showing[0].text, "two");
    d.refuse = true;
    EXPECT_EQ(d.show("three", 1000), 0u);
    // The history holds three events in order: show `Bob: one`, show `two`, remove `Bob: one`.
    // Neither the second remove nor the refused show adds an entry or moves a count, and a
    // removal's entry carries the text that was taken away.
    EXPECT_EQ(d.shown_count(), 2);
    EXPECT_EQ(d.removed_count(), 1);
    ASSERT_EQ(d.history.size(), 3u);
    EXPECT_FALSE(d.history[2].shown);
    EXPECT_EQ(d.history[2].text, "Bob: one");
}

class StandInWorld : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
    }
};

// The world operation's probe against the stand-in's walls: only with walls does the result
// follow the geometry; a hit entity comes back with its handle.
TEST_F(StandInWorld, TheWorldProbeHitsTheWallsAndTheirEntity) {
    std::uint64_t car = game().add_entity(game::EntityKind::vehicle);
    // The wall carries the car's id, which is how the probe can name an entity at all.
    model().world.shape_tests.walls = {{{4, -1, 0}, {5, 1, 3}, car}};
    ProbeHit hit;
    // An error goes back as the Status and `hit` is written only on success, so the comparison
    // with "ok" tells whether the values checked below are fresh.
    EXPECT_EQ(run([&](WorldOps& w) -> Status {
                  Result<ProbeHit> r = w.probe({0, 0, 1}, {10, 0, 1});
                  if (!r) return r.error();
                  hit = r.value();
                  return {};
              }),
              "ok");
    EXPECT_TRUE(hit.hit);
    EXPECT_FLOAT_EQ(hit.position.x, 4);
    EXPECT_EQ(hit.normal.x, -1);
    ASSERT_TRUE(hit.entity.has_value());
    EXPECT_EQ(hit.entity.value().address, car);

    // y = 5 lies outside the wall's -1 to 1. `hit` still holds the car from the first probe, so
    // the miss has to come back as a full result without an entity.
    EXPECT_EQ(run([&](WorldOps& w) -> Status {
                  Result<ProbeHit> r = w.probe({0, 5, 1}, {10, 5, 1});
                  if (!r) return r.error();
                  hit = r.value();
                  return {};
              }),
              "ok");
    EXPECT_FALSE(hit.hit);
    EXPECT_FALSE(hit.entity.has_value());
}

TEST_F(StandInWorld, WalkingPedsCarryTheirHeadsAndOthersStayPut) {
    std::uint64_t bob = game().add_entity(game::EntityKind::ped);
    std::uint64_t ann = game().add_entity(game::EntityKind::ped);
    // A reference, taken after both peds are added, so the checks below read what move_peds wrote.
    game::PedWorld& walker = model().entity_at(bob)->world;
    walker.position = {1, 0, 0};
    walker.head = {1, 0, 1.7f};
    walker.velocity = {2, -1, 0};
    // 50 steps of 20 ms at velocity (2, -1, 0) take x from 1 to 3 and y from 0 to -1. The small
    // tolerance allows for rounding that adds up over the steps.
    for (int i = 0; i < 50; ++i) game::move_peds(model(), 20); // one second
    EXPECT_NEAR(walker.position[0], 3, 1e-4);
    EXPECT_NEAR(walker.position[1], -1, 1e-4);
    EXPECT_NEAR(walker.head[0], 3, 1e-4);
    EXPECT_NEAR(walker.head[2], 1.7f, 1e-4);
    EXPECT_EQ(model().entity_at(ann)->world.position, (game::Point{0, 0, 0}));

    // The head the world operation reads is the one that walked.
    EntityRef ref_bob = ref(bob, EntityKind::Ped);
    Vec3 head;
    EXPECT_EQ(run([&](WorldOps& w) -> Status {
                  Result<Vec3> r = w.head_position(ref_bob);
                  if (!r) return r.error();
                  head = r.value();
                  return {};
              }),
              "ok");
    EXPECT_NEAR(head.x, 3, 1e-4);
}

// The speech movie's functions, called as the module calls root functions, answers included.
class SpeechMovieCalls : public StandInWorld {
  protected:
    void SetUp() override {
        StandInWorld::SetUp();
        game::MovieStore& store = model().movie_store;
        // The twelve bytes not given are zero. `sizeof` passes all sixteen, since this is a block
        // of bytes and not a text with an end mark.
        const char file[16] = {'G', 'F', 'X', 10};
        std::uint64_t loaded = store.load_file("speech.gfx", file, sizeof file);
        // The order matters: the loaded file's id goes into the slot, and the slot into the view
        // whose id the calls use.
        std::int32_t slot = store.take_slot(0x5EEC, "speech", loaded);
        movie.movie = store.create_view(slot, 1920, 1080);
        movie.call_root = engine::game_export("mirel_movie_call");
        ASSERT_NE(movie.movie, 0u);
        ASSERT_NE(movie.call_root, 0u);
    }
    void TearDown() override {
        // The errors are read before the base fixture is torn down, while the game's model is
        // still there.
        for (const auto& e : model().protocol_errors) ADD_FAILURE() << e;
        StandInWorld::TearDown();
    }
    engine::MovieArg call(const std::string& function, const std::string& frame = "",
                          bool with_frame = false) {
        // A named local, because `arg` is made from a view of it and has to stay readable through
        // the call.
        String text(Str(frame.data(), frame.size()));
        engine::MovieArg arg = engine::MovieArg::string(text.view());
        // A number the tests expect nowhere, so an answer that was not written can't pass for a
        // real one.
        engine::MovieArg result = engine::MovieArg::number_of(12345);
        EXPECT_EQ(engine::call_root(movie, Str(function.data(), function.size()), &arg,
                                    with_frame ? 1 : 0, &result),
                  engine::CallOutcome::taken);
        return result;
    }
    static std::string text_of(const engine::MovieArg& a) {
        EXPECT_EQ(a.kind, engine::MovieArg::Kind::string);
        // On another kind the check above has already failed the test; the empty string avoids
        // reading text that isn't there.
        return a.kind == engine::MovieArg::Kind::string ? std::string(a.text, a.length) : "";
    }
    engine::GameMovie movie;
};

TEST_F(SpeechMovieCalls, AFrameIsAnsweredWithItsLineCountAndKeptAsTheLatest) {
    // Eleven fields to a line, parted by tabs. The second line ends in a tab because its last
    // field, the label, is empty but must still be counted. `\r` breaks the text inside a field,
    // as `\n` would start a new line of the frame.
    const char* frame = "b\t960\t-12\t100\t85\t16763904\t320\t48\t2\tHello\rthere\tBob\n"
                        "s\t960\t885\t75\t100\t16777215\t900\t30\t1\tfine\t";
    engine::MovieArg drawn = call("root.speech_frame", frame, true);
    EXPECT_EQ(drawn.kind, engine::MovieArg::Kind::number);
    EXPECT_EQ(drawn.number, 2);
    // An empty frame is a good one with no lines: it is answered 0, replaces the latest frame and
    // counts as taken, hence 2 below.
    EXPECT_EQ(call("root.speech_frame", "", true).number, 0);
    EXPECT_EQ(model().movie_store.latest_speech_frame(), "");
    EXPECT_EQ(model().movie_store.speech_frames_taken(), 2);
    EXPECT_EQ(text_of(call("root.speech_stage")), "stage ready");

    // A function that answers nothing leaves the result undefined, not what it held.
    engine::MovieArg images = engine::MovieArg::number_of(1);
    engine::MovieArg arg = engine::MovieArg::string("");
    ASSERT_EQ(engine::call_root(movie, "root.mirel_images", &arg, 1, &images),
              engine::CallOutcome::taken);
    EXPECT_EQ(images.kind, engine::MovieArg::Kind::undefined);
}

TEST_F(SpeechMovieCalls, AMalformedFrameFailsWithTheMoviesErrorText) {
    EXPECT_EQ(call("root.speech_frame", "b\t1\t2\t100\t85\t0\t1\t1\t1\tonly ten", true).number, -1);
    EXPECT_EQ(text_of(call("root.speech_error")), "line 1: field count `10` is not 11");
    ASSERT_EQ(model().movie_store.frame_problems.size(), 1u);
    // The stand-in reports it as the module's fault too.
    ASSERT_EQ(model().protocol_errors.size(), 1u);
    // Without this, TearDown would report the expected error as a failure.
    model().protocol_errors.clear();
    // A set answer wins over the real one: the empty frame that follows would otherwise give 0.
    model().movie_store.speech_frame_answer = -3;
    EXPECT_EQ(call("root.speech_frame", "", true).number, -3);
}

TEST(SpeechFrame, EachFieldIsCheckedAndTheLineNamed) {
    const std::string good = "b\t960\t-12\t100\t85\t16763904\t320\t48\t2\tHello\rthere\tBob";
    auto parsed = game::parse_speech_frame(good + "\n" + good);
    ASSERT_TRUE(std::holds_alternative<std::vector<game::SpeechItem>>(parsed));
    const auto& items = std::get<std::vector<game::SpeechItem>>(parsed);
    ASSERT_EQ(items.size(), 2u);
    // 16763904 is 255 × 65536 + 204 × 256, so it prints as #FFCC00. The break in the text is
    // written as a backslash and `r`, which keeps the description on one line.
    EXPECT_EQ(game::describe(items[0]),
              "bubble at 960,-12 size 100% opacity 85% colour #FFCC00 320x48 in 2 line(s): "
              "\"Hello\\rthere\" label \"Bob\"");

    struct Case {
        std::string frame;
        const char* problem;
    };
    // A newline at the end opens a second line with one empty field, so frames must not end in
    // one. Numbers are tried just outside their limits, such as 24 and 401 for a size of 25 to
    // 400. `good` has a negative y, but a negative width is turned away with the same words as a
    // fraction.
    const Case cases[] = {
        {good + "\n", "line 2: field count `1` is not 11"},
        {"x\t1\t2\t100\t85\t0\t1\t1\t1\tt\tl", "line 1: kind `x` is not b or s"},
        {"b\t1.5\t2\t100\t85\t0\t1\t1\t1\tt\tl", "line 1: x `1.5` is not a whole number"},
        {"b\t1\t\t100\t85\t0\t1\t1\t1\tt\tl", "line 1: y `` is not a whole number"},
        {"b\t1\t2\t24\t85\t0\t1\t1\t1\tt\tl", "line 1: text size `24` is not 25 to 400"},
        {"b\t1\t2\t401\t85\t0\t1\t1\t1\tt\tl", "line 1: text size `401` is not 25 to 400"},
        {"b\t1\t2\t100\t101\t0\t1\t1\t1\tt\tl", "line 1: opacity `101` is not 0 to 100"},
        {"b\t1\t2\t100\t85\t16777216\t1\t1\t1\tt\tl",
         "line 1: colour `16777216` is not 0 to 16777215"},
        {"b\t1\t2\t100\t85\t0\t-1\t1\t1\tt\tl", "line 1: width `-1` is not a whole number"},
        {"b\t1\t2\t100\t85\t0\t1\t1\t1\tt\tl\textra", "line 1: field count `12` is not 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        auto bad = game::parse_speech_frame(c.frame);
        ASSERT_TRUE(std::holds_alternative<std::string>(bad));
        EXPECT_EQ(std::get<std::string>(bad), c.problem);
    }
}

} // namespace
} // namespace mirel::testing
