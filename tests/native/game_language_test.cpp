// Switching the game's own language against the stand-in game: the setting switched off, a
// language the game already runs in, unknown names, the switch itself, the edition note, and
// giving up when the table or the settings stay out of reach or the build isn't recognised.
#include "game/image.h"
#include "module_fixture.h"

#include "mirel/mod.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using sim::game::GameImage;
using sim::game::GameLanguages;
using sim::game::ImageOptions;

// Registers no actions and no menus, so the calls and log lines checked below come from the module
// itself.
void quiet_setup(ModDefinition&) {}
constexpr ModEntry quiet_mod = {"quiet-mod", "1.0", &quiet_setup};

class GameLanguageTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &quiet_mod; }
    // Runs between the cases of the table test as well as after each test, so image_ can still be
    // null here. The base goes back to 0 before the image is replaced or freed, which keeps the
    // module from holding the address of a dead image.
    void TearDown() override {
        if (image_)
            for (const auto& e : image_->model().protocol_errors) ADD_FAILURE() << e;
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }

    // Keeps the messages that begin with the prefix, in logged order. The tests compare the whole
    // list, so a line logged twice fails as surely as a missing one.
    std::vector<std::string> language_lines() const {
        std::vector<std::string> out;
        for (const auto& l : log_messages())
            if (l.rfind("language: ", 0) == 0) out.push_back(l);
        return out;
    }

    // Stays alive through TearDown, which reads the protocol errors from its model. The next case
    // replaces it, or the fixture frees it, once the module is detached.
    std::unique_ptr<GameImage> image_;
};

// Begins with the semicolon because it is joined directly to the end of each giving-up message.
constexpr const char* ignored = "; `mirel.game_language` ignored";

TEST_F(GameLanguageTest, TheSwitchRunsItsWholeRoad) {
    struct Case {
        const char* what;
        const char* setting;
        // Edits both before use: the options shape the image while it is built, the languages are
        // then copied into its model.
        std::function<void(ImageOptions&, GameLanguages&)> game;
        // Simulated time. With attempts 500 ms apart, 600 of them take about 300 s, so those cases
        // run for 310; 120 take about 60 s, so those run for 70.
        int seconds;
        std::vector<std::string> lines;
        // The switches the game received, as numbers: German sits in slots[2] and is recorded as
        // 3. An empty list means that no switch was made.
        std::vector<std::uint32_t> applied;
        // Null leaves the count unchecked.
        const char* counted = nullptr; // a game function and how often it was asked
        int calls = 0;
    };
    auto as_is = [](ImageOptions&, GameLanguages&) {};
    // A successful switch logs two lines, one when it is requested and one when a later look finds
    // the game running in that language. The text in brackets is the slot's second name, which is
    // why replacing names[1] with 70 letters yields 64 of them in the log.
    const Case cases[] = {
        {"AUTO leaves the game alone", " AUTO ", as_is, 10, {}, {}},
        {"empty leaves the game alone", "\"\"", as_is, 10, {}, {}},
        {"the game already runs in it",
         "English",
         as_is,
         10,
         {"language: the game runs in english (en)"},
         {}},
        {"an unknown name lists the game's names once",
         "klingon",
         as_is,
         10,
         {"language: `klingon` is not one of the game's languages (english, french, german, "
          "japanese, polish)"},
         {}},
        {"only the first four names count",
         "polszczyzna",
         [](ImageOptions&, GameLanguages& l) { l.slots[5].names.push_back("polszczyzna"); },
         10,
         {"language: `polszczyzna` is not one of the game's languages (english, french, german, "
          "japanese, polish)"},
         {}},
        {"switched by its third name in another case, then found running",
         "FRANCAIS",
         as_is,
         10,
         {"language: switching to french (fr)", "language: the game runs in french (fr)"},
         {2}},
        {"a language the edition doesn't offer by itself",
         "jpn",
         as_is,
         10,
         {"language: switching to japanese (ja), which this edition doesn't offer by itself",
          "language: the game runs in japanese (ja)"},
         {4}},
        {"names are cut at 64 characters",
         "german",
         [](ImageOptions&, GameLanguages& l) { l.slots[2].names[1] = std::string(70, 'd'); },
         10,
         {"language: switching to german (" + std::string(64, 'd') + ")",
          "language: the game runs in german (" + std::string(64, 'd') + ")"},
         {3}},
        {"busy settings: given up after 600 attempts",
         "german",
         [](ImageOptions&, GameLanguages& l) { l.settings_busy = true; },
         310,
         {std::string("language: the game's settings stayed busy") + ignored},
         {},
         "language_settings_busy",
         600},
        {"settings not found count as busy",
         "german",
         [](ImageOptions&, GameLanguages& l) { l.settings_found = false; },
         310,
         {std::string("language: the game's settings stayed busy") + ignored},
         {},
         "language_settings",
         600},
        {"no table: given up after 120 attempts",
         "german",
         [](ImageOptions&, GameLanguages& l) { l.table_present = false; },
         70,
         {std::string("language: the game's language table did not show up (another game "
                      "build?)") +
          ignored},
         {}},
        {"a slot count that is not a power of two is no table",
         "german",
         [](ImageOptions&, GameLanguages& l) { l.slots.resize(6); },
         70,
         {std::string("language: the game's language table did not show up (another game "
                      "build?)") +
          ignored},
         {}},
        {"a build without the functions: refused once, then the table never shows",
         "german",
         [](ImageOptions& o, GameLanguages&) { o.language_exports = false; },
         70,
         {"language: game code differs from the measured build; language switching stays off",
          std::string("language: the game's language table did not show up (another game "
                      "build?)") +
              ignored},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework sets the fixture up once for the whole table, so each case restarts
        // the module by hand; otherwise attempts already used up and lines already logged would
        // carry over. The framework's own final TearDown pairs with the last SetUp.
        TearDown();
        SetUp();
        ImageOptions options;
        GameLanguages languages;
        c.game(options, languages);
        image_ = std::make_unique<GameImage>(options);
        image_->model().world.languages = languages;
        mod.set_game_base(image_->base());
        image_->add_player();
        // A setting that already starts with a quote goes in as it stands, so the empty case
        // becomes `game_language = ""`. Others are wrapped in quotes, which preserves the spaces
        // around AUTO.
        mod.set_host_config(
            std::string("[mirel]\ngame_language = ") +
            (c.setting[0] == '"' ? c.setting : std::string("\"") + c.setting + "\"") + "\n");
        host().set_time_ms(10000);
        mod.input_call();
        // Frames of 250 ms are shorter than the 500 ms between attempts, so no attempt is skipped:
        // 310 s make 1240 frames.
        for (int t = 0; t < c.seconds * 1000; t += 250) mod.frame(250);
        EXPECT_EQ(language_lines(), c.lines);
        EXPECT_EQ(image_->model().world.languages.applied, c.applied);
        if (c.counted) {
            EXPECT_EQ(image_->model().calls(c.counted), c.calls);
        }
    }
}

// Pins the exact attempt count at the limit, which the table test leaves unchecked for a missing
// table.
TEST_F(GameLanguageTest, AttemptsComeEvery500msAndStopAtTheLimit) {
    image_ = std::make_unique<GameImage>();
    image_->model().world.languages.table_present = false;
    mod.set_game_base(image_->base());
    image_->add_player();
    mod.set_host_config("[mirel]\ngame_language = \"german\"\n");
    host().set_time_ms(10000);
    mod.input_call();
    // 119 attempts take 59.0 s from the first tick; frames of 100 ms stop just short of the
    // 120th.
    for (int t = 0; t < 59400; t += 100) mod.frame(100);
    EXPECT_EQ(image_->model().calls("language_table"), 119);
    EXPECT_TRUE(language_lines().empty());
    // This takes the clock to 60.4 s, past the 120th attempt and also past the time a 121st would
    // be due, so a count of exactly 120 already shows the stop.
    for (int t = 0; t < 1000; t += 100) mod.frame(100);
    EXPECT_EQ(image_->model().calls("language_table"), 120);
    EXPECT_EQ(language_lines().size(), 1u);
    // Five more seconds would leave room for about ten further attempts.
    for (int t = 0; t < 5000; t += 100) mod.frame(100);
    EXPECT_EQ(image_->model().calls("language_table"), 120) << "done for good";
}

} // namespace
} // namespace mirel::testing
