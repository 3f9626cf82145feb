// Scenarios run against the durvik module linked in: steps reach the mod through the stand-in
// game's keyboard, queue and player, and every expectation that does not hold is reported by
// file and line while the run goes on.
#include "module_fixture.h"
#include "scenario_text.h"

#include "game/image.h"
#include "host/loader.h"
#include "scenario/runner.h"
#include "scenario/script.h"
#include "scenario/session.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using namespace sim::scenario;

// Runs short scenario texts against the linked module and a simulated game image, then compares
// the list of failures, the printed output and the game model with exact expectations. The image
// is built first, a session ties host, module and image together, and a runner drives the session
// and appends what it prints to a string. Most tests pass a text through the fixture's run helper,
// where a failure reads "s.txt:4: ..." after the line that caused it. Others call the session
// directly to set, read and list game values. Module, image, session and output are shared within
// one test, so later steps and later runs see the state that earlier ones left.
sim::game::ImageOptions with_movie_store(bool present) {
    sim::game::ImageOptions options;
    options.movie_store = present;
    return options;
}

// Member order matters here. The session takes the image and the runner takes the session, so each
// is declared after what it uses and is destroyed before it. The output string also stands before
// the runner, whose callback appends to it.
class ScenarioRun : public ModuleTest {
  protected:
    // The default argument makes this the default constructor that TEST_F needs, while a derived
    // fixture can still choose an image without the movie store. The choice has to be made here
    // because the image is built in the initializer list.
    explicit ScenarioRun(bool movie_store = true) : image(with_movie_store(movie_store)) {}
    // Protocol errors recorded by the model fail the test even when each scenario expectation
    // held. The module's game base is set to 0 before the base class tears down and while the
    // image still exists, since the image is destroyed only with the fixture object.
    void TearDown() override {
        for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }
    // Runs `text` as the file "s.txt"; its failures.
    std::vector<std::string> run(const std::string& text) {
        // When the text is not run the result is an empty list, and the runner's failures are not
        // consulted. Calls within one test share the same runner and session, so a second text
        // continues in the game state of the first.
        if (!run_scenario_text(runner, text)) return {};
        return runner.failures();
    }

    sim::game::GameImage image;
    Session session{host(), mod, image};
    std::string output;
    // The callback collects the runner's printed text, so that tests can search it and show it
    // when an assertion fails. It captures the fixture by pointer, which holds because the runner
    // is a member of that same fixture.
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
            "s.txt:7: the log has 1 line with \"durvik v0.2.10 ready\"",
            "s.txt:8: action `no_such_action` not queued: no such action",
            "s.txt:10: rank.32: there is no player",
            "s.txt:11: stamina_drain: there is no player",
        }));
    EXPECT_EQ(runner.expectations(), 7);
    EXPECT_NE(output.find("FAILED s.txt:4: "), std::string::npos) << output;
}

// The notification count tells how many presses the mod took. F7 without Ctrl gives 0, a chord
// held for ten frames gives 1, and two taps in one line bring it to 3. The last release and press,
// one frame apart, count as a single press, so the total ends at 4 and not 5.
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
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(image.model().notifications.back(), "All Fitness Stats & Focus maxed to 100%!");
}

TEST_F(ScenarioRun, TheMenuIsReadFromTheCallsTheMovieRan) {
    auto failures = run("frames 2\n"
                        "expect menu closed\n"
                        "tap F10\n"
                        "expect menu open\n"
                        "expect menu title \"Durvik\"\n"
                        "expect menu title \"Fitness\"\n"
                        "tap Down Down Down\n"
                        "expect menu selected \"Keep Custom Stat Levels Locked\"\n"
                        "expect menu position \"4/15\"\n"
                        "tap Enter\n"
                        "expect menu contains \"[x] Keep Custom Stat Levels Locked\"\n"
                        "print menu\n"
                        "tap Escape\n"
                        "expect menu closed\n"
                        "print menu\n");
    EXPECT_EQ(failures, std::vector<std::string>{"s.txt:6: the menu's title is \"Durvik\""});
    // The row is searched with its leading marks, so the match also shows that the printed menu
    // marks the selected row and carries the new check mark after Enter.
    EXPECT_NE(output.find("| > [x] Keep Custom Stat Levels Locked"), std::string::npos) << output;
    EXPECT_NE(output.find("  (menu closed)\n"), std::string::npos) << output;
}

// A GameInput gamepad steps the menu with its stick and D-pad, but not while a key is down.
TEST_F(ScenarioRun, AGameInputGamepadStepsTheMenuWhileNoKeyIsDown) {
    // A stick y of -1 moves the selection down, from row 1 to 2, and the stick is centred again
    // before the D-pad takes it to 3. The last D-pad tap happens while F5 is held, so the position
    // must still be 3 after the key is released and 100 ms have passed.
    auto failures = run("frames 2\n"
                        "tap F10\n"
                        "gameinput stick 0 -1\n"
                        "frames 1\n"
                        "gameinput stick 0 0\n"
                        "wait 100ms\n"
                        "expect menu position \"2/15\"\n"
                        "gameinput tap DPadDown\n"
                        "expect menu position \"3/15\"\n"
                        "press F5\n"
                        "gameinput tap DPadDown\n"
                        "release F5\n"
                        "wait 100ms\n"
                        "expect menu position \"3/15\"\n");
    // Comparing with an empty list, and not just asking for emptiness, makes the test print the
    // unexpected failures.
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// The measured build as this module knows it today: the menu in the game's help-text box.
class ScenarioRunWithoutMovies : public ScenarioRun {
  protected:
    // The flag goes through the base constructor because the image is a base member and is already
    // built by the time this body runs.
    ScenarioRunWithoutMovies() : ScenarioRun(false) {}
};

TEST_F(ScenarioRunWithoutMovies, TheHelpBoxIsPrintedAndCheckedAndItsChangesReported) {
    auto failures = run("frames 2\n"
                        "expect help none\n"
                        "tap F10\n"
                        "expect help \"Durvik 1/15   Max All Fitness Stats (1-Click): 100%   "
                        "[Up/Down] [Enter] [Esc]\"\n"
                        "print help\n"
                        "expect help \"Durvik\"\n"
                        "tap Escape\n"
                        "expect help \"Durvik\"\n"
                        "expect help none\n"
                        "print help\n");
    EXPECT_EQ(failures,
              (std::vector<std::string>{
                  "s.txt:6: the help box holds \"Durvik 1/15   Max All Fitness Stats (1-Click): "
                  "100%   [Up/Down] [Enter] [Esc]\"",
                  "s.txt:8: the help box is empty"}));
    const std::string shown =
        "help box: Durvik 1/15   Max All Fitness Stats (1-Click): 100%   [Up/Down] [Enter] [Esc]\n";
    // Once as news after the tap, once printed.
    std::size_t first = output.find("  " + shown);
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("  " + shown, first + 1), std::string::npos) << output;
    EXPECT_NE(output.find("  help box: cleared\n"), std::string::npos) << output;
    EXPECT_NE(output.find("  help box: empty\n"), std::string::npos) << output;
}

TEST_F(ScenarioRun, ARestartStartsAFreshCopyThatFindsTheStoreOfTheFirst) {
    // Restart needs a way to obtain a new copy of the module, and this callback supplies it. The
    // number it is passed is not used.
    session.set_reload([](std::size_t) { return sim::fresh_linked_module(); });
    // The first copy reads strength 80 from the prepared file, then maxes the stats and gets 1500
    // ms to store that. Rank 32 is set to 5 just before the restart, so the 100 seen afterwards is
    // a value put back from the store and not one left over in the game. The ready line is counted
    // as 1 after both restarts, so that count does not add up the copies.
    auto failures = run("file \"mods/mirel-durvik/store.txt\" "
                        "\"# Mirel store 1\\ndurvik.strength\\t80\\ndurvik.lock_stats\\ttrue\\n\"\n"
                        "wait 300ms\n"
                        "expect rank.32 = 80\n"
                        "queue max_all_fitness_stats\n"
                        "wait 1500ms\n"
                        "set rank.32 5\n"
                        "restart\n"
                        "wait 300ms\n"
                        "expect rank.32 = 100\n"
                        "expect log count 1 \"durvik v0.2.10 ready\"\n"
                        "unload\n"
                        "restart\n"
                        "frames 2\n"
                        "expect log count 1 \"durvik v0.2.10 ready\"\n");
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(session.restarts(), 2);
    // An unloaded copy is not unloaded a second time.
    EXPECT_EQ(output.find("  restart: unload 1\n"), std::string::npos) << output;
}

TEST_F(ScenarioRun, ALogOfAModNotLoadedFailsAndNamesThoseThatAre) {
    // This second session uses the same host, module and image as the fixture's own, but is given
    // a mod name. It needs its own runner, since the fixture's runner is bound to the unnamed
    // session; both append to the same output.
    Session named{host(), mod, image, "mirel-durvik"};
    Runner by_name{named, [this](std::string_view s) { output += s; }};
    auto parsed = parse_script("frames 3\n"
                               "expect log mirel-durvik contains \"ready\"\n"
                               "expect log mirel-wave contains \"ready\"\n"
                               "print log mirel-wave 2\n",
                               "s.txt");
    // std::get throws if the text did not parse, which ends the test as a failure at this point.
    by_name.run(std::get<Script>(parsed));
    EXPECT_EQ(by_name.failures(), (std::vector<std::string>{
                                      "s.txt:3: no mod `mirel-wave` is loaded (mirel-durvik)",
                                      "s.txt:4: no mod `mirel-wave` is loaded (mirel-durvik)",
                                  }));
}

TEST_F(ScenarioRun, ARestartWithoutAFreshCopyFails) {
    EXPECT_EQ(run("frames 1\nrestart\n"),
              std::vector<std::string>{"s.txt:2: this host can't load a fresh copy of the mod"});
}

// Training sets both rank and points to 20, and the mod leaves them alone. Loading a save and
// respawning drop the rank to 0, and within 250 ms it is back at 70. The immediate check for 0
// before each wait matters: without it, a rank that had never been reset would pass as well. The
// final 3 survives 3200 ms because no load came in between.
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
    // Each matching line adds 1, since the comparison yields a bool. The search text includes the
    // stats number, so a load message with another number would not be counted.
    for (const auto& line : log_messages())
        loads += line.find("durvik: save loaded: putting your values back (stats 0x001)") !=
                 std::string::npos;
    EXPECT_EQ(loads, 3); // the first player, the loaded save, the respawned player
}

TEST_F(ScenarioRun, FilesOfTheGameFolderAndTheLogAreReadLineByLine) {
    auto failures =
        run("queue max_all_fitness_stats\n"
            "wait 1200ms\n" // the store is written a second after the change
            "expect file \"mods/mirel-durvik/store.txt\" contains \"durvik.strength\t100\"\n"
            "expect file \"mods\\\\mirel-durvik\\\\store.txt\" lacks \"durvik.weight\"\n"
            "expect file \"mods/mirel-durvik/store.txt\" equals \"durvik.chosen\t2047\"\n"
            "print file \"mods/mirel-durvik/store.txt\"\n"
            "expect log count 1 \"durvik v0.2.10 ready\"\n"
            "expect log count 2 \"durvik v0.2.10 ready\"\n"
            "expect file \"mods/mirel-durvik/store.txt\" count 0 \"durvik.\"\n"
            "expect file \"nothing.txt\" contains \"x\"\n"
            "print file \"nothing.txt\"\n");
    EXPECT_EQ(failures,
              (std::vector<std::string>{
                  "s.txt:8: the log has 1 line with \"durvik v0.2.10 ready\", not 2",
                  "s.txt:9: mods/mirel-durvik/store.txt has 14 lines with \"durvik.\", not 0",
                  "s.txt:10: there is no file \"nothing.txt\"",
                  "s.txt:11: there is no file \"nothing.txt\"",
              }));
    EXPECT_NE(output.find("  | durvik.infinite_focus\tfalse\n"), std::string::npos) << output;
    // The session keeps to the game folder also when called directly.
    EXPECT_EQ(session.game_file_lines("../x"), std::nullopt);
    // A refused write returns the problem as text, while a refused read just has no value.
    EXPECT_EQ(session.write_game_file("../x", "text"), "../x is outside the game folder");
    // These two steps up lead only back to the game folder itself, and the read still yields no
    // lines.
    EXPECT_FALSE(session.game_file_lines("mods/mirel-durvik/../../x"));
}

TEST_F(ScenarioRun, TheValuesTableListsWhatTheGameHolds) {
    // Finds the first table row that begins with the given text; rfind with position 0 tests only
    // the start. The trailing space in the callers' names keeps a longer name from matching, as
    // "stamina " would not match "stamina_drain". A missing row comes back as a marked text, so
    // its absence can be compared like any other result.
    auto line = [&](const std::string& start) {
        for (const std::string& l : session.value_table())
            if (l.rfind(start, 0) == 0) return l;
        return std::string("(no line) ") + start;
    };
    EXPECT_EQ(line("rank "), "rank              all 0");
    EXPECT_EQ(line("flags "), "flags on          none");
    EXPECT_EQ(line("app "), "app               muscle:0 cardio:0 focus:0 weight:0");
    // Rank 32 is set before rank 2, yet the table lists "2:1 32:5", in index order and without the
    // zeros. Setting ranks leaves the points at 0, unlike training, which changes both.
    EXPECT_TRUE(run("set rank.32 5\nset rank.2 1\nset flag.540 on\nset app.cardio 3\n"
                    "set stamina_drain 0.25\n")
                    .empty());
    EXPECT_EQ(line("rank "), "rank              2:1 32:5");
    EXPECT_EQ(line("points "), "points            all 0");
    EXPECT_EQ(line("flags "), "flags on          540");
    EXPECT_EQ(line("app "), "app               muscle:0 cardio:3 focus:0 weight:0");
    EXPECT_EQ(line("stamina_drain "), "stamina_drain     0.25");
    // Without a player the player row says none, and the rank row is gone instead of showing
    // zeros.
    session.die();
    EXPECT_EQ(line("player "), "player            none");
    EXPECT_EQ(line("rank "), "(no line) rank ");
}

// Each named value is the game's own field: set through the scenario, seen in the model, and
// read back the same.
TEST_F(ScenarioRun, GameValuesByNameAreTheGamesOwnFields) {
    sim::game::GameModel& m = image.model();
    // The pointer is read from the image again on each call, so the result follows whatever player
    // the game holds at that moment. The eight bytes are copied with memcpy, which needs no
    // alignment and avoids reading them through a pointer of another type.
    auto player = [&]() -> sim::game::Entity& {
        std::uint64_t p = 0;
        std::memcpy(&p, image.at(sim::game::layout::player_pointer), 8);
        return *m.entity_at(p);
    };
    auto stat = [&](const char* name, const char* scope) {
        return m.stat({sim::game::stat_name_hash(name), 0, sim::game::stat_name_hash(scope)});
    };
    // One stat is added as floating and one as integer, because the model keeps them in different
    // fields. The two cases below read float_value for the first and int_value for the second.
    session.add_stat({"STAMINA", "SP0", true, 1.0});
    session.add_stat({"DRIVING", "", false, 1.0});
    struct Case {
        const char* name;
        double value;
        std::function<double()> field;
    };
    // Each row pairs a scenario name with a direct look at the model, so a mistake shared by set
    // and read cannot hide. Meter fill is a fraction in the game and a percentage in a scenario:
    // 25 is stored as 0.25. The interior rows depend on their order, since 81 puts the player
    // inside and the following 0 must clear that flag. The fractions used, such as 45.5 and 0.25,
    // are exact in binary and survive being stored as float.
    const Case cases[] = {
        {"rank.32", 41, [&] { return double(player().rank[32]); }},
        {"points.14", 42, [&] { return double(m.points[m.player_record()][14]); }},
        {"app.focus", 3,
         [&] {
             return double(m.stat({0x29BF0DEE, 0xE391E9E5, 0xB3634B85})->int_value);
         }},
        {"app.weight", 2,
         [&] {
             return double(m.stat({0x29BF0DEE, 0x9C0E774C, 0xB3634B85})->int_value);
         }},
        {"stat.STAMINA/SP0", 45.5, [&] { return double(stat("STAMINA", "SP0")->float_value); }},
        {"stat.DRIVING", 7, [&] { return double(stat("DRIVING", "")->int_value); }},
        {"stamina", 43.5, [&] { return double(player().stamina); }},
        {"stamina_drain", 0.25, [&] { return double(player().stamina_drain); }},
        {"stamina_recharge", 4, [&] { return double(player().stamina_recharge); }},
        {"health", 150, [&] { return double(player().health); }},
        {"max_health", 300, [&] { return double(player().max_health); }},
        {"lung", 307, [&] { return double(player().lung_capacity); }},
        {"shooting", 44, [&] { return double(player().shooting); }},
        {"meter.1", 25, [&] { return double(player().meters[1].fill) * 100; }},
        {"meter.0.level", 2, [&] { return double(player().meters[0].level); }},
        {"meter.1.unlocked", 1, [&] { return player().meters[1].unlocked ? 1.0 : 0.0; }},
        {"flag.540", 1, [&] { return player().flags[540] ? 1.0 : 0.0; }},
        {"wanted", 3, [&] { return double(m.world.player.wanted_level); }},
        {"interior", 81, [&] { return m.world.player.inside ? m.world.player.interior : -1.0; }},
        {"interior", 0, [&] { return m.world.player.inside ? -1.0 : m.world.player.interior; }},
        {"weapon", 453432689, [&] { return double(player().world.in_hand); }},
        {"position.y", -12.5, [&] { return double(player().world.position[1]); }},
        {"position.z", 3, [&] { return double(player().world.position[2]); }},
        {"language", 5, [&] { return double(m.world.languages.current); }},
        {"settings_busy", 1, [&] { return m.world.languages.settings_busy ? 1.0 : 0.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // std::to_string writes six decimals, so 45.5 becomes "45.500000" and 41 becomes
        // "41.000000". Going through the parser tests the name and the number together with the
        // set.
        auto parsed =
            parse_line(std::string("set ") + c.name + " " + std::to_string(c.value), 1, true);
        ASSERT_TRUE(std::holds_alternative<Command>(parsed));
        const auto& set = std::get<SetValue>(std::get<Command>(parsed).action);
        // A result without a value means the set was accepted; otherwise it holds the problem
        // text.
        EXPECT_FALSE(session.set(set.value, set.number));
        EXPECT_DOUBLE_EQ(c.field(), c.value);
        EXPECT_EQ(session.read(set.value).value, c.value);
    }
    // Values of a player that is gone, and of a stat the game does not have.
    session.die();
    // The parsed command is a temporary, so the action is copied out with auto and not bound by
    // reference.
    auto gone = std::get<SetValue>(std::get<Command>(parse_line("set rank.1 1", 1, true)).action);
    EXPECT_EQ(session.set(gone.value, 1), "there is no player");
    EXPECT_EQ(session.read(gone.value).problem, "there is no player");
    // The parser accepts a stat name without asking the game, so this line parses and the problem
    // appears only when the session looks the stat up.
    auto unknown =
        std::get<SetValue>(std::get<Command>(parse_line("set stat.FLYING 1", 1, true)).action);
    EXPECT_EQ(session.set(unknown.value, 1), "the game has no stat stat.FLYING");
}

// What the game decides alone reads back and refuses `set` with the way to change it; what it
// lacks is named instead of read as 0.
TEST_F(ScenarioRun, GameValuesBesideThePedReadTheWorldAndRefuseWhatOnlyCommandsChange) {
    // The state built here is what the refusals below must leave alone: the car is the only
    // vehicle left, the player sits in seat 1 with a weapon in hand, and the waypoint is at 12,
    // -4.
    EXPECT_TRUE(run("spawn vehicle car\nspawn vehicle van\nspawn ped walker\n"
                    "expect entities.vehicle = 2\nexpect in_vehicle = 0\nexpect armed = 0\n"
                    "expect weapon = 0xA2719263\nexpect waypoint = 0\n"
                    "enter car 1\nweapon 0x1B06D571\nwaypoint 30 -4\nremove van\n"
                    "expect entities.vehicle = 1\nexpect in_vehicle = 1\nexpect seat = 1\n"
                    "expect armed = 1\nexpect waypoint = 1\nexpect waypoint.y = -4\n"
                    "set waypoint.x 12\nexpect waypoint.x = 12\n")
                    .empty())
        << output;
    // Turns a name into a parsed game value by way of a set line. The 1 is there only to complete
    // the line and is dropped; the value is returned as a copy because the parsed command ends
    // with the statement.
    auto value = [](const std::string& name) {
        return std::get<SetValue>(
                   std::get<Command>(parse_line("set " + name + " 1", 1, true)).action)
            .value;
    };
    struct Case {
        const char* name;
        double number;
        std::string problem;
    };
    // The refusals are of two kinds: values that only another command may change, and numbers
    // outside what a settable value accepts. For the second kind the rows cover negative,
    // fractional and unknown numbers.
    const Case refused[] = {
        {"seat", 2, "the player takes and leaves seats by `enter` and `leave`"},
        {"in_vehicle", 0, "the player takes and leaves seats by `enter` and `leave`"},
        {"armed", 0, "armed follows the weapon in hand: set weapon"},
        {"waypoint", 0, "the waypoint is placed by `waypoint` and cleared by `clear-waypoint`"},
        {"entities.ped", 9, "entities come and go by `spawn` and `remove`"},
        {"wanted", -1, "a wanted level below 0"},
        {"interior", -3, "an interior below 0"},
        {"weapon", 1.5, "a weapon hash not of 32 bits"},
        {"language", 4.5, "no language of the game has that id"},
        {"language", 0, "no language of the game has that id"}, // 0 marks an unused slot
        {"language", 9, "no language of the game has that id"},
    };
    sim::game::GameModel& m = image.model();
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Reading before and after shows that a refused set changed nothing. The -99 takes the
        // place of a missing value, so both reads can be compared as plain numbers.
        double before = session.read(value(c.name)).value.value_or(-99);
        EXPECT_EQ(session.set(value(c.name), c.number), c.problem);
        EXPECT_EQ(session.read(value(c.name)).value.value_or(-99), before);
    }
    EXPECT_EQ(m.world.languages.current, 1u);
    // Once the player has left the car and the waypoint is cleared, the seat and the waypoint's
    // coordinates have no value. Reading them must give a problem text, and a coordinate can't be
    // set into a waypoint that isn't there.
    EXPECT_TRUE(run("leave\nclear-waypoint\n").empty()) << output;
    EXPECT_EQ(session.read(value("seat")).problem, "the player is in no vehicle");
    EXPECT_EQ(session.read(value("waypoint.x")).problem, "there is no waypoint");
    EXPECT_EQ(session.set(value("waypoint.x"), 3), "there is no waypoint");
    // Without a player the world's own values still read; the player's are named as gone.
    session.die();
    EXPECT_EQ(session.read(value("position.x")).problem, "there is no player");
    EXPECT_EQ(session.read(value("armed")).problem, "there is no player");
    EXPECT_EQ(session.set(value("weapon"), 5), "there is no player");
    // The car the player had entered is still counted after the player is gone.
    EXPECT_EQ(session.read(value("entities.vehicle")).value, 1.0);
    EXPECT_EQ(session.read(value("wanted")).value, 0.0);
}

} // namespace
} // namespace mirel::testing
