// Scenarios run against the durvik module linked in: steps reach the mod through the stand-in
// game's keyboard, queue and player, and every expectation that does not hold is reported by
// file and line while the run goes on.
#include "module_fixture.h"

#include "game/image.h"
#include "scenario/runner.h"
#include "scenario/script.h"
#include "scenario/session.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using namespace sim::scenario;

class ScenarioRun : public ModuleTest {
  protected:
    void TearDown() override {
        for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }
    // Runs `text` as the file "s.txt"; its failures.
    std::vector<std::string> run(const std::string& text) {
        auto parsed = parse_script(text, "s.txt");
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            ADD_FAILURE() << error->line << ": " << error->message;
            return {};
        }
        runner.run(std::get<Script>(parsed));
        return runner.failures();
    }

    sim::game::GameImage image;
    Session session{host(), mod, image};
    std::string output;
    Runner runner{session, [this](std::string_view s) { output += s; }};
};

TEST_F(ScenarioRun, FailedExpectationsAreNamedByLineAndTheRunGoesOn) {
    auto failures = run("queue max_all_fitness_stats\n"
                        "frames 2\n"
                        "expect rank.32 = 100\n"
                        "expect rank.32 = 5\n"
                        "expect notification \"All Fitness Stats & Focus maxed to 100%!\"\n"
                        "expect notification \"Maxed!\"\n"
                        "expect log lacks \"durvik v0.2.10 ready\"\n"
                        "queue no_such_action\n"
                        "die\n"
                        "expect rank.32 >= 0\n"
                        "expect stamina_drain < 1\n");
    EXPECT_EQ(
        failures,
        (std::vector<std::string>{
            "s.txt:4: expected rank.32 = 5, the game holds 100",
            "s.txt:6: the latest notification is \"All Fitness Stats & Focus maxed to 100%!\"",
            "s.txt:7: the log has a line with \"durvik v0.2.10 ready\"",
            "s.txt:8: action `no_such_action` not queued: no such action",
            "s.txt:10: rank.32: there is no player",
            "s.txt:11: stamina_drain: there is no player",
        }));
    EXPECT_EQ(runner.expectations(), 7);
    EXPECT_NE(output.find("FAILED s.txt:4: "), std::string::npos) << output;
}

TEST_F(ScenarioRun, KeysReachTheModThroughTheGamesKeyTableAPressOnceAndATapOnce) {
    auto failures = run("config \"[keys]\"\n"
                        "config \"max_all_fitness_stats = Ctrl+F7\"\n"
                        "frames 2\n"
                        "tap F7\n"
                        "expect notifications 0\n"
                        "press Ctrl+F7\n"
                        "frames 10\n"
                        "release Ctrl+F7\n"
                        "wait 100ms\n"
                        "expect notifications 1\n"
                        "tap Ctrl+F7 Ctrl+F7\n"
                        "expect notifications 3\n"
                        // Down again within 50 ms of a release: taken for the same press.
                        "press Ctrl+F7\n"
                        "frames 1\n"
                        "release Ctrl+F7\n"
                        "frames 1\n"
                        "press Ctrl+F7\n"
                        "frames 2\n"
                        "expect notifications 4\n");
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(image.model().notifications.back(), "All Fitness Stats & Focus maxed to 100%!");
}

TEST_F(ScenarioRun, GameChangesHappenBehindTheModsBack) {
    auto failures = run("file \"mods/mirel-durvik/store.txt\" "
                        "\"# Mirel store 1\\ndurvik.strength\\t70\\ndurvik.chosen\\t1\\n\"\n"
                        "wait 250ms\n"
                        "expect rank.32 = 70\n"
                        "train 32 20\n"
                        "expect rank.32 = 20\n"
                        "expect points.32 = 20\n"
                        "load-save\n"
                        "expect rank.32 = 0\n"
                        "wait 250ms\n"
                        "expect rank.32 = 70\n"
                        "die\n"
                        "wait 3s\n"
                        "respawn\n"
                        "expect rank.32 = 0\n"
                        "wait 250ms\n"
                        "expect rank.32 = 70\n"
                        "wait 3200ms\n" // the put-back sees it held and stops
                        "set rank.32 3\n"
                        "wait 3200ms\n"
                        "expect rank.32 = 3\n"); // the lock is off: only loads are put back
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures) << output;
    int loads = 0;
    for (const auto& line : log_messages())
        loads += line.find("durvik: save loaded: putting your values back (stats 0x001)") !=
                 std::string::npos;
    EXPECT_EQ(loads, 3); // the first player, the loaded save, the respawned player
}

} // namespace
} // namespace mirel::testing
