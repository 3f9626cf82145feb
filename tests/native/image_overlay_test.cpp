// The image overlay: nothing in the game until an image exists, its own scene, the list sent
// once per change, and the scene's failures.
#include "movie_fixture.h"

#include "overlay/image_overlay.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using sim::game::CallAnswer;

class ImageOverlayTest : public MovieTest {
  protected:
    void SetUp() override {
        MovieTest::SetUp();
        store().loading_polls = 0;
    }
    void tick() { overlay.tick(now += 16); }
    std::vector<std::string> sent(const std::string& scene = "mirel_images_0") {
        std::vector<std::string> texts;
        for (const auto* call : store().calls_to(scene, "root.mirel_images")) {
            EXPECT_EQ(call->args.size(), 1u);
            texts.push_back(call->args.at(0).text);
        }
        return texts;
    }

    overlay::ImageOverlay overlay{shelf};
    u64 now = 1000;
};

TEST_F(ImageOverlayTest, WithNoImagesNothingIsCreatedOrLogged) {
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_TRUE(store().entry_calls.empty());
    EXPECT_TRUE(store().movies().empty());
    EXPECT_TRUE(new_lines().empty());
}

TEST_F(ImageOverlayTest, TheListIsSentOncePerChange) {
    ASSERT_TRUE(overlay.show("logo", 10, 20, 128.5f, 64).ok());
    tick();
    ASSERT_TRUE(overlay.show("logo", 10, 20, 128.5f, 64).ok()); // the same list again
    tick();
    tick();
    EXPECT_EQ(sent(), std::vector<std::string>{"logo\t10\t20\t128.5\t64"});

    ASSERT_TRUE(overlay.show("badge", 0.1f, -5, 1e-7f, 3).ok());
    ASSERT_TRUE(overlay.show("logo", 11, 20, 128.5f, 64).ok()); // moved, keeps its place
    tick();
    ASSERT_TRUE(overlay.remove("logo").ok());
    tick();
    ASSERT_TRUE(overlay.remove("badge").ok());
    tick();
    tick();
    EXPECT_EQ(sent(), (std::vector<std::string>{"logo\t10\t20\t128.5\t64",
                                                "logo\t11\t20\t128.5\t64\nbadge\t0.1\t-5\t1e-7\t3",
                                                "badge\t0.1\t-5\t1e-7\t3", ""}));
    EXPECT_TRUE(new_lines().empty());
    EXPECT_EQ(overlay.remove("badge").error(), Error::not_found());
}

TEST_F(ImageOverlayTest, TheSceneIsTheModulesOwnAboveTheMenus) {
    set_mod_position(3, 4);
    store().loading_polls = 2;
    ASSERT_TRUE(overlay.show("a", 1, 2, 3, 4).ok());
    tick();
    tick();
    EXPECT_TRUE(sent("mirel_images_3").empty()) << "still loading";
    tick();
    EXPECT_EQ(sent("mirel_images_3"), std::vector<std::string>{"a\t1\t2\t3\t4"});
    const sim::game::Movie* movie = store().movie_named("mirel_images_3");
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->scenes.size(), 1u);
    EXPECT_EQ(movie->scenes[0].name, "mirel_images_3");
    EXPECT_EQ(movie->scenes[0].depth, 259);
    EXPECT_EQ(movie->id, overlay::images_movie_id(3));
    // Past every id the module's menus may take.
    EXPECT_GE(movie->id, 0x4D49524Cu + 64 * 0x10000);
    EXPECT_EQ(shelf.size(), 1u);
}

TEST_F(ImageOverlayTest, AFailedSceneEndsTheOverlayForTheRun) {
    struct Case {
        const char* what;
        void (*knob)(sim::game::MovieStore&);
        const char* line;
    };
    const Case cases[] = {
        {"no UI", [](sim::game::MovieStore& s) { s.set_ui_up(false); },
         "images: can't be shown: the game's UI isn't up yet"},
        {"id taken",
         [](sim::game::MovieStore& s) { s.foreign_ids.insert(overlay::images_movie_id(0)); },
         "images: can't be shown: the movie's scene already exists"},
        {"root out of memory",
         [](sim::game::MovieStore& s) { s.root_answer = sim::game::RootAnswer::out_of_memory; },
         "images: can't be shown: out of memory"},
    };
    for (const Case& c : cases) {
        attach();
        store().loading_polls = 0;
        c.knob(store());
        new_lines();
        overlay::ImageOverlay fresh{shelf};
        ASSERT_TRUE(fresh.show("a", 1, 2, 3, 4).ok());
        fresh.tick(1);
        EXPECT_EQ(new_lines(), std::vector<std::string>{c.line}) << c.what;
        store().entry_calls.clear();
        ASSERT_TRUE(fresh.show("b", 1, 2, 3, 4).ok());
        fresh.tick(2);
        fresh.tick(3);
        EXPECT_TRUE(new_lines().empty()) << c.what;
        EXPECT_TRUE(store().entry_calls.empty()) << c.what;
        EXPECT_TRUE(store().calls().empty()) << c.what;
    }
}

TEST_F(ImageOverlayTest, ARefusedListIsNotRetriedUntilItChangesAndAnAbsentMovieIsRetried) {
    store().answer["root.mirel_images"] = CallAnswer::not_reachable;
    ASSERT_TRUE(overlay.show("a", 1, 2, 3, 4).ok());
    tick();
    tick();
    EXPECT_EQ(store().unreachable_calls, 2);
    store().answer["root.mirel_images"] = CallAnswer::refused;
    tick();
    tick();
    EXPECT_EQ(store().refused_calls, 1);
    EXPECT_EQ(new_lines(), std::vector<std::string>{"images: the movie didn't take the update"});
    store().answer.clear();
    ASSERT_TRUE(overlay.show("a", 2, 2, 3, 4).ok());
    tick();
    EXPECT_EQ(sent(), std::vector<std::string>{"a\t2\t2\t3\t4"});
}

TEST_F(ImageOverlayTest, NamesThatWouldBreakTheListAndNumbersThatAreNotFiniteAreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::string name;
        float x, w;
    };
    const Case cases[] = {
        {"", 1, 1},
        {"a\tb", 1, 1},
        {"a\nb", 1, 1},
        {"a\rb", 1, 1},
        {std::string("a\0b", 3), 1, 1},
        {"ok", inf, 1},
        {"ok", 1, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        Status s = overlay.show(Str(c.name.data(), c.name.size()), c.x, 0, c.w, 1);
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_EQ(s.error().kind(), ErrorKind::InvalidArgument) << c.name;
    }
    EXPECT_TRUE(overlay.images().empty());
}

} // namespace
} // namespace mirel::testing
