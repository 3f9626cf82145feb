// Images in scenarios: what the image scenes show is read back from the calls the movie ran,
// printed and checked by name and place.
#include "action_test_mod.h"
#include "scenario_text.h"

#include "game/image.h"
#include "scenario/menu_view.h"
#include "scenario/runner.h"
#include "scenario/script.h"
#include "scenario/session.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using namespace sim::scenario;

// A line is a name, x, y, width and height separated by tabs. Lines with too few fields, a height
// of 0, a word in place of a number or nothing at all are dropped without ending the list. The
// last line shows what is allowed: a negative x, 1e2 read as 100, and a surplus field that is
// ignored.
TEST(ScenarioImageText, LinesTheMovieWouldSkipAreSkipped) {
    auto images = images_from_text("logo\t40\t32.5\t256\t128\n"
                                   "short\t1\t2\t3\n"
                                   "flat\t1\t2\t3\t0\n"
                                   "word\t1\tx\t3\t4\n"
                                   "\n"
                                   "b\t-5\t0\t1e2\t7\textra",
                                   "mirel_images_0");
    // Fatal, because the checks below index both entries.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].name, "logo");
    EXPECT_EQ(images[0].y, 32.5);
    EXPECT_EQ(images[0].height, 128);
    EXPECT_EQ(images[1].name, "b");
    EXPECT_EQ(images[1].x, -5);
    EXPECT_EQ(images[1].width, 100);
    EXPECT_EQ(images[1].scene, "mirel_images_0");
    EXPECT_TRUE(images_from_text("", "mirel_images_0").empty());
}

class ScenarioImages : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        // Both showing actions use the same image name, so move replaces the placement made by
        // place and does not add a second image.
        set_up_with([](ModDefinition& m) {
            m.add_action("place", [](ModContext& c) {
                return c.images().show("logo", 40, 32.5f, 256, 128);
            });
            m.add_action(
                "move", [](ModContext& c) { return c.images().show("logo", 0.5f, 600, 256, 128); });
            m.add_action("clear", [](ModContext& c) { return c.images().remove("logo"); });
        });
    }
    // Errors noted by the game model fail the test even when all expectations held. The game base
    // is cleared here, while the game member still exists.
    void TearDown() override {
        for (const auto& e : game.model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ActionTest::TearDown();
    }
    // Gives the failed expectations as text. The list is also empty when run_scenario_text returns
    // false.
    std::vector<std::string> run(const std::string& text) {
        if (!run_scenario_text(runner, text)) return {};
        return runner.failures();
    }

    // The order of these members matters: the session is built from the game, and the runner from
    // the session and a callback that appends to output.
    sim::game::GameImage game;
    Session session{host(), mod, game};
    std::string output;
    Runner runner{session, [this](std::string_view s) { output += s; }};
};

TEST_F(ScenarioImages, ImagesArePrintedAndCheckedWhereTheLatestListPutThem) {
    auto failures = run("frames 2\n"
                        "print images\n"
                        "expect image \"logo\" none\n"
                        "queue place\n"
                        "frames 4\n"
                        "expect image \"logo\" at 40 32.5 256 128\n"
                        "print images\n"
                        "queue move\n"
                        "frames 2\n"
                        "expect image \"logo\" at 40 32.5 256 128\n"
                        "expect image \"logo\" at 0.5 600 256 128\n"
                        "expect image \"other\" at 0 0 1 1\n"
                        "expect image \"logo\" none\n"
                        "queue clear\n"
                        "frames 2\n"
                        "expect image \"logo\" none\n"
                        "queue place\n"
                        "frames 2\n"
                        "unload\n"
                        "expect image \"logo\" none\n");
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "s.txt:10: the image \"logo\" is at 0.5 600 256 128",
                            "s.txt:12: no image \"other\" is on the screen",
                            "s.txt:13: the image \"logo\" is on the screen",
                        }));
    EXPECT_NE(output.find("  images: none\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  images:\n    \"logo\" at 40 32.5 256 128 (mirel_images_0)\n"),
              std::string::npos)
        << output;
}

} // namespace
} // namespace mirel::testing
