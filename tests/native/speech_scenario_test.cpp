// Scenario commands for the speech host's scene and the checks on what speech draws: each line
// read into what it asks, each bad line named, and the steps run against the stand-in game.
#include "engine/movie_store.h"
#include "module_fixture.h"
#include "scenario_text.h"

#include "game/image.h"
#include "scenario/runner.h"
#include "scenario/script.h"
#include "scenario/session.h"

#include <cmath>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using namespace sim::scenario;
namespace game = sim::game;

// Reads a line that is expected to be good. On a parse error it records the failure with the line
// and returns `Frames{}`; a caller that then asks for another type with `std::get` gets an
// exception, which ends that test.
sim::scenario::Action only_action(const std::string& line) {
    auto parsed = parse_line(line, 1, false);
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        ADD_FAILURE() << line << ": " << error->message;
        return Frames{};
    }
    return std::get<Command>(parsed).action;
}

TEST(SpeechScenarioLines, BadLinesSayWhatTheCommandTakes) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The usage texts are shared by the rows below, since a command answers every mistake in its
    // shape with the same sentence.
    const char* camera = "`camera` takes X Y Z looking X Y Z [fov DEGREES]";
    const char* ped =
        "`ped` takes a name and at X Y Z, walk X Y Z, stop, head on|off, in VEHICLE or out";
    const char* wall = "`wall` takes two corners X Y Z X Y Z [of NAME]";
    const char* speech = "`expect speech` takes none, lines|bubbles|subtitles N, "
                         "line|bubble|subtitle \"TEXT\" [opacity COMPARISON PERCENT], lacks "
                         "\"TEXT\" or frames N";
    // Two sorts of mistake are kept apart. A line with the wrong words or too few of them gets the
    // command's usage, as `looking 1 1` does; a line of the right shape with an unreadable number
    // gets that number named, as `0 0 x` does. `nan` is refused as a coordinate and `-1` as a
    // count.
    const Case cases[] = {
        {"camera 0 0 0 at 1 1 1", camera},
        {"camera 0 0 0 looking 1 1", camera},
        {"camera 0 0 0 looking 1 1 1 fov", camera},
        {"camera 0 0 x looking 1 1 1", "bad number `x`"},
        {"camera 0 0 0 looking 1 1 1 fov wide", "bad number `wide`"},
        {"ped bob", ped},
        {"ped bob at 1 2", ped},
        {"ped bob run 1 2 3", ped},
        {"ped bob head maybe", ped},
        {"ped bob in", ped},
        {"ped bob in \"car\"", ped},
        {"ped bob out now", ped},
        {"ped \"bob\" at 1 2 3", ped},
        {"ped bob walk 1 nan 3", "bad number `nan`"},
        {"wall 0 0 0 1 1", wall},
        {"wall 0 0 0 1 1 1 of", wall},
        {"wall 0 0 0 1 1 1 for car", wall},
        {"clear-walls now", "`clear-walls` takes nothing"},
        {"expect speech", speech},
        {"expect speech bubbles", speech},
        {"expect speech bubbles -1", "bad number `-1`"},
        {"expect speech bubble hello", speech},
        {"expect speech bubble \"hi\" opacity 50", speech},
        {"expect speech bubble \"hi\" alpha < 50", speech},
        {"expect speech line \"hi\" opacity =< 50", "bad comparison `=<` (=, !=, <, <=, >, >=)"},
        {"expect speech lacks hi", speech},
        {"expect speech frames two", "bad number `two`"},
        {"expect subtitle", "`expect subtitle` takes one quoted text, or none"},
        {"expect subtitle hi", "`expect subtitle` takes one quoted text, or none"},
        {"print speech now", "`print` takes a quoted text, menu, notifications, help, images, "
                             "speech, subtitles, values [VALUE...], log [MOD] [N] or file "
                             "\"PATH\""},
        {"set subtitles.shows 1", "unknown game value `subtitles.shows`"},
        {"expect ui.depth = 1", "unknown game value `ui.depth`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = parse_line(c.line, 1, false);
        // Must hold before the message is read, as `std::get` throws on the wrong alternative. A
        // row that parses by mistake therefore ends the table there, with its line in the trace.
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed));
        EXPECT_EQ(std::get<ParseError>(parsed).message, c.message);
    }
}

TEST(SpeechScenarioLines, LinesCarryWhatTheyAskFor) {
    auto cam = std::get<SceneChange>(only_action("camera 1 2 3 looking 4 5 6 fov 60"));
    EXPECT_EQ(cam.what, SceneChange::What::camera);
    // The numbers lie in the order written: 0 to 2 the camera's place, 3 to 5 the point it looks
    // at, 6 the field of view. So index 2 holds the 3 and index 3 the 4. Without `fov`, index 6
    // holds NaN, which needs `isnan` because NaN equals nothing, itself included.
    EXPECT_EQ(cam.numbers[2], 3);
    EXPECT_EQ(cam.numbers[3], 4);
    EXPECT_EQ(cam.numbers[6], 60);
    EXPECT_TRUE(
        std::isnan(std::get<SceneChange>(only_action("camera 0 0 0 looking 0 1 0")).numbers[6]));
    // The two corners fill indexes 0 to 5, so 2.5, the second corner's Y, is at 4. The name after
    // `of` goes into `name`.
    auto wall = std::get<SceneChange>(only_action("wall -1 2 0 1 2.5 3 of car"));
    EXPECT_EQ(wall.what, SceneChange::What::wall);
    EXPECT_EQ(wall.numbers[0], -1);
    EXPECT_EQ(wall.numbers[4], 2.5);
    EXPECT_EQ(wall.name, "car");
    // Stopping has no kind of its own: it is a walk whose speed is zero.
    auto stop = std::get<SceneChange>(only_action("ped bob stop"));
    EXPECT_EQ(stop.what, SceneChange::What::ped_walk);
    EXPECT_EQ(stop.numbers[0], 0);
    EXPECT_FALSE(std::get<SceneChange>(only_action("ped bob head off")).on);

    // The kind is the item's first letter, 'b' or 's', the quotes are gone from the text, and the
    // opacity stays a percentage.
    auto faded = std::get<ExpectSpeech>(only_action("expect speech bubble \"Hi\" opacity < 10"));
    EXPECT_EQ(faded.what, ExpectSpeech::What::item);
    EXPECT_EQ(faded.kind, 'b');
    EXPECT_EQ(faded.text, "Hi");
    EXPECT_EQ(faded.opacity_compare, Compare::less);
    EXPECT_EQ(faded.opacity, 10);
    auto lines = std::get<ExpectSpeech>(only_action("expect speech lines 3"));
    EXPECT_EQ(lines.what, ExpectSpeech::What::count);
    // Kind 0 stands for `lines`, which counts bubbles and subtitles alike.
    EXPECT_EQ(lines.kind, 0);
    EXPECT_EQ(lines.count, 3);
    EXPECT_EQ(std::get<ExpectSpeech>(only_action("expect speech subtitle \"x\"")).kind, 's');
    // The game's own subtitle display is checked through the same action type as the drawn speech,
    // told apart only by `what`.
    EXPECT_EQ(std::get<ExpectSpeech>(only_action("expect subtitle none")).what,
              ExpectSpeech::What::no_subtitles);
    EXPECT_EQ(std::get<Print>(only_action("print speech")).what, Print::What::speech);

    // Names of one family share a kind, and the index picks the member: `ui.height` is 1 within
    // `ui_size`, and `subtitles.removed` is 2 within `subtitles`.
    struct Value {
        const char* name;
        GameValue::Kind kind;
        std::uint32_t index;
    };
    const Value values[] = {
        {"paused", GameValue::Kind::paused, 0},
        {"cutscene", GameValue::Kind::cutscene, 0},
        {"ui.height", GameValue::Kind::ui_size, 1},
        {"subtitles.removed", GameValue::Kind::subtitles, 2},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.name);
        auto e = std::get<ExpectValue>(only_action(std::string("expect ") + v.name + " = 1"));
        EXPECT_EQ(e.value.kind, v.kind);
        EXPECT_EQ(e.value.index, v.index);
    }
}

class SpeechScenario : public ModuleTest {
  protected:
    void TearDown() override {
        for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }
    std::vector<std::string> run(const std::string& text) {
        // The runner keeps adding to one list of failures, so the old size marks where this run's
        // begin. A second `run` in the same test then returns only its own.
        std::size_t before = runner.failures().size();
        if (!run_scenario_text(runner, text)) return {};
        return {runner.failures().begin() + std::ptrdiff_t(before), runner.failures().end()};
    }
    game::Entity& named_ped(std::uint64_t address) { return *image.model().entity_at(address); }
    // The speech movie takes a frame, as the module would hand it over.
    void send_frame(const std::string& text) {
        game::MovieStore& store = image.model().movie_store;
        // The view is made on the first call and used again afterwards. Frames therefore add up on
        // one movie, which is what `expect speech frames 2` counts.
        if (movie_ == 0) {
            const char file[16] = {'G', 'F', 'X', 10};
            std::uint64_t loaded = store.load_file("speech.gfx", file, sizeof file);
            movie_ = store.create_view(store.take_slot(0x5EEC, "speech", loaded), 1920, 1080);
        }
        // `arg` is built from a view of this string, so the string has to live until the call
        // below is done.
        String owned(Str(text.data(), text.size()));
        engine::MovieArg arg = engine::MovieArg::string(owned.view());
        ASSERT_EQ(store.call(movie_, "root.speech_frame", &arg, 1), game::CallAnswer::taken);
    }

    // The order of these members matters: the session is built on `image`, and the runner on the
    // session, with a callback that writes to `output`. Each must exist before the one that uses
    // it, and is destroyed after it.
    game::GameImage image;
    Session session{host(), mod, image};
    std::string output;
    Runner runner{session, [this](std::string_view s) { output += s; }, RunOptions{false, false}};

  private:
    std::uint64_t movie_ = 0;
};

TEST_F(SpeechScenario, SceneCommandsSetUpTheCameraPedsWallsAndSwitches) {
    EXPECT_EQ(run("spawn ped bob\n"
                  "spawn vehicle car\n"
                  "ped bob at 10 0 0\n"
                  "ped bob walk 0 2 0\n"
                  "wait 1s\n"
                  "ped bob stop\n"
                  "frames 5\n"
                  "camera 0 -5 1.5 looking 0 0 1.5 fov 60\n"
                  "wall 4 -1 0 5 1 3\n"
                  "wall 8 -1 0 9 1 3 of car\n"
                  "ped bob head off\n"
                  "ped bob in car\n"
                  "set paused on\n"
                  "set ui.width 800\n"
                  "expect paused = 1\n"
                  "expect cutscene = 0\n"
                  "expect ui.width = 800\n"
                  "expect subtitles.showing = 0\n"),
              std::vector<std::string>{});
    game::GameModel& m = image.model();
    game::Entity* bob = nullptr;
    // Bob is found by his X of exactly 10. He walks along Y only, so X keeps the value he was
    // placed at, while the car and the other entities don't share it.
    for (game::Entity* e : m.entities())
        if (e->kind == game::EntityKind::ped && e->world.position[0] == 10) bob = e;
    ASSERT_NE(bob, nullptr);
    // 1 s of walking at 2 m/s (frames of 16 ms, so a frame over), then standing.
    EXPECT_NEAR(bob->world.position[1], 2.0, 0.04);
    // The head has to follow both the placing and the walk: its X is that of the feet, and its Y
    // ends where theirs does.
    EXPECT_NEAR(bob->world.head[0], 10, 1e-5); // placed with the ped
    EXPECT_NEAR(bob->world.head[1], bob->world.position[1], 1e-5);
    EXPECT_NEAR(bob->world.head[2], 1.7, 1e-5); // the head kept its height above the feet
    // `head off` leaves the ped without a skeleton, so there is no head bone to be found.
    EXPECT_EQ(bob->world.skeleton, game::Skeleton::none);
    ASSERT_NE(bob->world.vehicle, 0u);
    // The seat is recorded on both sides, in the ped and in the vehicle's list of occupants keyed
    // by seat number, and the two must agree.
    EXPECT_EQ(bob->world.seat, -1);
    EXPECT_EQ(m.entity_at(bob->world.vehicle)->vehicle.occupants.at(-1), bob->address);
    EXPECT_EQ(m.world.speech.camera.position[1], -5);
    // From (0, -5, 1.5) to (0, 0, 1.5) is (0, 5, 0), which has length 5, so the unit direction has
    // a Y of 1.
    EXPECT_FLOAT_EQ(m.world.speech.camera.forward[1], 1);
    EXPECT_EQ(m.world.speech.camera.fov_degrees, 60);
    ASSERT_EQ(m.world.shape_tests.walls.size(), 2u);
    // A plain wall belongs to no entity, shown as 0; the wall given `of car` carries the car's
    // address.
    EXPECT_EQ(m.world.shape_tests.walls[0].entity, 0u);
    EXPECT_NE(m.world.shape_tests.walls[1].entity, 0u);
    EXPECT_TRUE(m.world.speech.paused);
    EXPECT_EQ(m.movie_store.ui_width, 800);

    EXPECT_EQ(run("clear-walls\n"
                  "ped ann at 1 1 1\n"
                  "ped car at 1 1 1\n"
                  "wall 0 0 0 1 1 1 of truck\n"
                  "camera 1 1 1 looking 1 1 1\n"
                  "camera 0 0 5 looking 0 0 0\n"
                  "camera 0 0 0 looking 0 1 0 fov 180\n"
                  "set subtitles.shown 1\n"
                  "ped bob in car\n"
                  "ped bob in truck\n"
                  "ped bob out\n"
                  "ped bob out\n"),
              (std::vector<std::string>{
                  "s.txt:2: no ped named ann",
                  "s.txt:3: no ped named car",
                  "s.txt:4: no entity named truck",
                  "s.txt:5: the camera can't look at its own place or straight up or down",
                  "s.txt:6: the camera can't look at its own place or straight up or down",
                  "s.txt:7: a field of view not in (0, 180)",
                  "s.txt:8: the game's subtitle display shows what the mods give it",
                  "s.txt:9: bob sits in a vehicle already",
                  "s.txt:10: no vehicle named truck",
                  "s.txt:12: bob sits in no vehicle",
              }));
    // Shows both that `clear-walls` worked and that the refused wall of an unknown entity was not
    // added after it.
    EXPECT_TRUE(m.world.shape_tests.walls.empty());
    EXPECT_EQ(bob->world.vehicle, 0u);
    // Getting out has to clear the vehicle's side as well, or the car would still list a ped that
    // no longer points to it.
    for (game::Entity* e : m.entities()) EXPECT_TRUE(e->vehicle.occupants.empty());
}

// Before the first frame only `none` and `frames 0` can hold. Even `bubbles 0` fails then, so a
// count of zero can't pass just because the movie never ran.
TEST_F(SpeechScenario, SpeechChecksReadTheLastFrameTheMovieTook) {
    // Before any frame nothing is drawn, and every other check says why.
    EXPECT_EQ(run("expect speech none\nexpect speech frames 0\nexpect speech bubbles 0\n"),
              (std::vector<std::string>{"s.txt:3: the speech movie took no frame"}));
    // One row for each item, with tabs between the fields: kind, X, Y, size and opacity in
    // percent, colour, width, height, number of lines, text and label. The colour is decimal, so
    // 16763904 comes back as #FFCC00. A `\r` marks a wrap inside the text, and the second row ends
    // in a tab because its label is empty.
    send_frame("b\t960\t400\t100\t85\t16763904\t320\t48\t2\tHello\rthere\tBob\n"
               "s\t960\t885\t75\t30\t16777215\t900\t30\t1\tfine day\t");
    // A quoted text matches any part of an item's text or label, with a wrap read as a space.
    // `lines` counts both kinds, hence 2 for one bubble and one subtitle.
    EXPECT_EQ(run("expect speech lines 2\n"
                  "expect speech bubbles 1\n"
                  "expect speech subtitles 1\n"
                  "expect speech bubble \"Hello there\"\n" // across the wrap
                  "expect speech line \"Bob\"\n"           // the label counts
                  "expect speech bubble \"Hello\" opacity >= 80\n"
                  "expect speech lacks \"rain\"\n"
                  "expect speech frames 1\n"),
              std::vector<std::string>{});
    // Each check fails in its own way, and the message tells what was drawn instead. "Hello" is on
    // the screen, but as a bubble, so asking for a subtitle fails. "fine" is found at 30%, so the
    // opacity is named. For `lacks`, only the item holding the text is listed.
    EXPECT_EQ(
        run("expect speech none\n"
            "expect speech subtitles 2\n"
            "expect speech subtitle \"Hello\"\n"
            "expect speech subtitle \"fine\" opacity > 50\n"
            "expect speech lacks \"day\"\n"),
        (std::vector<std::string>{
            "s.txt:1: drawn: bubble at 960,400 size 100% opacity 85% colour #FFCC00 320x48 in 2 "
            "line(s): \"Hello\\rthere\" label \"Bob\"; subtitle at 960,885 size 75% opacity 30% "
            "colour #FFFFFF 900x30 in 1 line(s): \"fine day\"",
            "s.txt:2: 1 subtitles drawn, not 2; drawn: bubble at 960,400 size 100% opacity 85% "
            "colour #FFCC00 320x48 in 2 line(s): \"Hello\\rthere\" label \"Bob\"; subtitle at "
            "960,885 size 75% opacity 30% colour #FFFFFF 900x30 in 1 line(s): \"fine day\"",
            "s.txt:3: no subtitle \"Hello\" is drawn; drawn: bubble at 960,400 size 100% opacity "
            "85% colour #FFCC00 320x48 in 2 line(s): \"Hello\\rthere\" label \"Bob\"; subtitle "
            "at 960,885 size 75% opacity 30% colour #FFFFFF 900x30 in 1 line(s): \"fine day\"",
            "s.txt:4: the subtitle \"fine\" is drawn at opacity 30%, not > 50",
            "s.txt:5: drawn: subtitle at 960,885 size 75% opacity 30% colour #FFFFFF 900x30 in 1 "
            "line(s): \"fine day\"",
        }));

    // `output` gathers what every run prints, so it is emptied to leave this command's text alone
    // for the exact comparison.
    output.clear();
    run("print speech\n");
    EXPECT_EQ(output, "  speech frames taken: 1\n"
                      "    bubble at 960,400 size 100% opacity 85% colour #FFCC00 320x48 in 2 "
                      "line(s): \"Hello\\rthere\" label \"Bob\"\n"
                      "    subtitle at 960,885 size 75% opacity 30% colour #FFFFFF 900x30 in 1 "
                      "line(s): \"fine day\"\n");

    // An empty frame clears the screen.
    send_frame("");
    // The empty frame still counts as taken, so the count goes to 2 while nothing is drawn.
    EXPECT_EQ(run("expect speech none\nexpect speech frames 2\n"), std::vector<std::string>{});
}

TEST_F(SpeechScenario, SubtitleChecksReadTheGamesOwnDisplay) {
    // The texts are put straight into the game's display, so these checks don't depend on the
    // speech movie or on any mod.
    game::SubtitleDisplay& display = image.model().world.speech.subtitles;
    EXPECT_EQ(run("expect subtitle none\nexpect subtitle \"Bob: hi\"\n"),
              (std::vector<std::string>{
                  "s.txt:2: the game's subtitle display shows nothing",
              }));
    // The id is kept so that this text can be taken away later while the other stays.
    std::uint32_t id = display.show("Bob: hi", 2000);
    display.show("Ann: yes", 2000);
    // Unlike the checks on drawn speech, this one compares the whole text, so "Bob" doesn't match
    // "Bob: hi". A failed text check lists everything showing, while a failed `none` names just
    // the first.
    EXPECT_EQ(run("expect subtitle \"Ann: yes\"\n"
                  "expect subtitle \"Bob\"\n" // the whole text, not a part
                  "expect subtitle none\n"
                  "expect subtitles.showing = 2\n"),
              (std::vector<std::string>{
                  "s.txt:2: the game's subtitle display shows \"Bob: hi\", \"Ann: yes\"",
                  "s.txt:3: the game's subtitle display shows \"Bob: hi\"",
              }));
    display.remove(id);
    // `shown` counts every text ever put up and doesn't go down: two shown less one removed leaves
    // one showing.
    EXPECT_EQ(run("expect subtitles.showing = 1\nexpect subtitles.shown = 2\n"
                  "expect subtitles.removed = 1\n"),
              std::vector<std::string>{});
    output.clear();
    run("print subtitles\n");
    // The remaining text keeps its number 2 after the first is gone, so the number is not its
    // place in the list.
    EXPECT_EQ(output, "  game subtitles: 1 showing, 2 shown, 1 removed\n"
                      "    2: \"Ann: yes\" for 2000 ms\n");
}

} // namespace
} // namespace mirel::testing
