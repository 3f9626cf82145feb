// Questions answered in the same tick: line probes with their argument checks and the game's
// answers, and a ped's head position with each way the skeleton can fail.
#include "world_fixture.h"

#include <cmath>
#include <limits>

namespace mirel::testing {
namespace {

namespace game = sim::game;

class Probes : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
    }
    // The probe's outcome; `hit` gets the result when there is one.
    std::string probe(Vec3 from, Vec3 to, Optional<EntityRef> ignore = {},
                      ProbeHit* hit = nullptr) {
        return run([&](WorldOps& w) -> Status {
            Result<ProbeHit> result = w.probe(from, to, ignore);
            if (!result) return result.error();
            if (hit) *hit = result.value();
            return {};
        });
    }
};

TEST_F(Probes, TheEndsMustBeFiniteAndAtMostFiveKilometresApart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vec3 from, to;
        const char* outcome;
    };
    const Case cases[] = {
        {"5000 m along x", {0, 0, 0}, {5000, 0, 0}, "ok"},
        {"5000 m diagonally", {-1000, 0, 0}, {2000, 4000, 0}, "ok"},
        {"5000.1 m", {0, 0, 0}, {5000.1f, 0, 0}, "invalid argument: probes are at most 5 km long"},
        {"far apart in z",
         {0, 0, -3000},
         {0, 0, 3000},
         "invalid argument: probes are at most 5 km long"},
        {"end not a number", {0, 0, 0}, {1, nan, 0}, "invalid argument: the ends must be finite"},
        {"start infinite", {-inf, 0, 0}, {1, 1, 1}, "invalid argument: the ends must be finite"},
        // Both faults: finiteness is checked first.
        {"huge and not a number",
         {0, 0, 0},
         {1e9f, 0, nan},
         "invalid argument: the ends must be finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t started = model().world.shape_tests.started.size();
        EXPECT_EQ(probe(c.from, c.to), c.outcome);
        // A refused probe never reaches the game.
        EXPECT_EQ(model().world.shape_tests.started.size(),
                  started + (std::string(c.outcome) == "ok" ? 1 : 0));
    }
}

TEST_F(Probes, AHitComesBackWithTheEntityItHitAndTheGameGetsTheFlagsAndTheIgnoredEntity) {
    std::uint64_t car = game().add_entity(game::EntityKind::vehicle);
    model().world.shape_tests.hit_entity = car;
    model().world.shape_tests.position = {4, 5, 6};
    model().world.shape_tests.normal = {0, 1, 0};
    ProbeHit hit;
    ASSERT_EQ(probe({0, 0, 10}, {0, 0, -10}, player_ref(), &hit), "ok");
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.position.x, 4);
    EXPECT_EQ(hit.position.z, 6);
    EXPECT_EQ(hit.normal.y, 1);
    ASSERT_TRUE(hit.entity);
    EXPECT_EQ(hit.entity.value().address, car);
    EXPECT_EQ(hit.entity.value().kind, EntityKind::Vehicle);
    EXPECT_EQ(hit.entity_handle.words[0], model().entity_at(car)->handle.words[0]);

    const auto& started = model().world.shape_tests.started.back();
    EXPECT_EQ(started.flags, 19u);
    EXPECT_EQ(started.from, (std::array<float, 3>{0, 0, 10}));
    EXPECT_EQ(started.to, (std::array<float, 3>{0, 0, -10}));
    EXPECT_EQ(started.ignore[0], player().handle.words[0]);
    EXPECT_EQ(started.ignore[1], player().handle.words[1]);
}

TEST_F(Probes, TheGamesRefusalsAreReportedAsSuch) {
    struct Case {
        const char* name;
        std::function<void(game::ShapeTests&)> game;
        const char* outcome;
    };
    const Case cases[] = {
        {"a miss", [](game::ShapeTests& t) { t.hit = false; }, "ok"},
        {"no free test", [](game::ShapeTests& t) { t.free = 0; },
         "the game refused: the game has no free shape test"},
        {"not ready", [](game::ShapeTests& t) { t.ready = false; },
         "the game refused: the probe gave no result"},
        {"an entity with an empty handle", [](game::ShapeTests& t) { t.empty_handle = true; },
         "invalid argument: the handle is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model().world.shape_tests = game::ShapeTests{};
        c.game(model().world.shape_tests);
        ProbeHit hit;
        hit.hit = true;
        EXPECT_EQ(probe({0, 0, 0}, {1, 0, 0}, {}, &hit), c.outcome);
        if (std::string(c.outcome) == "ok") {
            EXPECT_FALSE(hit.hit);
            EXPECT_FALSE(hit.entity);
        }
    }
}

// The stand-in game has four shape tests: a long session only keeps probing if each comes
// back.
TEST_F(Probes, AShapeTestComesBackWhenItsResultIsReadOrTheFrameEnds) {
    game::ShapeTests& tests = model().world.shape_tests;
    for (int i = 0; i < 12; ++i) ASSERT_EQ(probe({0, 0, 0}, {1, 0, 0}), "ok") << "probe " << i;
    EXPECT_EQ(tests.free, 4);

    // Results that never came hold their tests until the game's frame ends.
    tests.ready = false;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(probe({0, 0, 0}, {1, 0, 0}), "the game refused: the probe gave no result");
    EXPECT_EQ(probe({0, 0, 0}, {1, 0, 0}), "the game refused: the game has no free shape test");
    tests.end_frame();
    tests.ready = true;
    EXPECT_EQ(probe({0, 0, 0}, {1, 0, 0}), "ok");
}

TEST_F(Probes, AnIgnoredEntityThatIsGoneFailsBeforeTheGameIsAsked) {
    std::uint64_t ped = game().add_entity(game::EntityKind::ped);
    EntityRef gone = ref(ped, EntityKind::Ped);
    game().replace_entity(game::EntityKind::ped, ped);
    EXPECT_EQ(probe({0, 0, 0}, {1, 0, 0}, gone), "the entity no longer exists");
    EXPECT_EQ(model().world.shape_tests.started.size(), 0u);
}

TEST_F(WorldTest, WithoutTheGamesShapeTestAProbeIsUnsupportedNamingIt) {
    game::ImageOptions options;
    options.world_exports_left_out = {"mirel_world_shape_test_start"};
    use_image(options);
    start();
    EXPECT_EQ(run([](WorldOps& w) -> Status {
                  Result<ProbeHit> hit = w.probe({0, 0, 0}, {1, 1, 1});
                  return hit ? Status() : Status(hit.error());
              }),
              "not supported in this build yet: the game's shape test isn't available on this "
              "build");
}

class HeadPosition : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
    }
    std::string head(Vec3* at = nullptr) { return head_of(player_ref(), at); }
    std::string head_of(EntityRef ped, Vec3* at = nullptr) {
        return run([&](WorldOps& w) -> Status {
            Result<Vec3> result = w.head_position(ped);
            if (!result) return result.error();
            if (at) *at = result.value();
            return {};
        });
    }
};

TEST_F(HeadPosition, TheHeadBonesPositionOrWhatWentWrongWithTheSkeleton) {
    player().world.head = {1.5f, -2, 71.25f};
    Vec3 at;
    ASSERT_EQ(head(&at), "ok");
    EXPECT_EQ(at.x, 1.5f);
    EXPECT_EQ(at.y, -2);
    EXPECT_EQ(at.z, 71.25f);

    struct Case {
        game::Skeleton skeleton;
        const char* outcome;
    };
    const Case cases[] = {
        {game::Skeleton::none, "the game refused: the ped has no skeleton"},
        {game::Skeleton::unreadable, "the game refused: the ped's skeleton isn't readable"},
        {game::Skeleton::no_head_bone, "the game refused: the ped has no head bone"},
        {game::Skeleton::head_bone_unreadable,
         "the game refused: the ped's head bone isn't readable"},
    };
    for (const Case& c : cases) {
        player().world.skeleton = c.skeleton;
        EXPECT_EQ(head(), c.outcome);
    }
}

TEST_F(HeadPosition, AHeadAtNoNumberIsNotReadable) {
    player().world.head = {0, std::nanf(""), 0};
    EXPECT_EQ(head(), "the game refused: the ped's head bone isn't readable");
}

TEST_F(HeadPosition, APedThatIsGoneIsReportedSo) {
    EntityRef before = player_ref();
    game().replace_entity(game::EntityKind::ped, player_address());
    EXPECT_EQ(head_of(before), "the entity no longer exists");
    EXPECT_EQ(model().calls("head_position"), 0);
}

} // namespace
} // namespace mirel::testing
