// The notice that start-up wrote configuration warnings: one notification, on the first tick
// with a player, in the player's language, naming the count and the log file that holds them.
#include "module_fixture.h"

#include "game/image.h"
#include "i18n/languages.h"
#include "mirel/mod.h"

#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

void quiet_setup(ModDefinition&) {}
constexpr ModEntry quiet_mod = {"quiet", "1.0", &quiet_setup};

// Two warnings: a setting no one knows and a line that is not one.
constexpr const char* two_bad_lines = "colour = red\nthis is no setting\n";

std::string bad_lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "=\n";
    return text;
}

class StartWarningsNoticeTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &quiet_mod; }
    void TearDown() override {
        i18n::set_current_language(i18n::english);
        module::recreate_state_for_tests(nullptr);
        ModuleTest::TearDown();
    }

    // Start-up with `mirel_toml`, as mod `index` of `count`, in a game with its UI up.
    void start(const std::string& mirel_toml, std::uint16_t index = 0, std::uint16_t count = 1) {
        SetUp();
        i18n::set_current_language(i18n::english);
        game = std::make_unique<sim::game::GameImage>();
        mod.connect(index, count);
        mod.set_game_base(game->base());
        sim::write_text_file(game_path("mirel.toml"), "[mirel]\n" + mirel_toml);
        mod.input_call();
    }
    const std::vector<std::string>& shown() { return game->model().notifications; }
    int warning_lines(const std::string& log_file) const {
        int n = 0;
        for (const std::string& line : log_messages(log_file))
            n += line.rfind("config: ", 0) == 0 && line.rfind("config: embedded ", 0) != 0;
        return n;
    }

    std::unique_ptr<sim::game::GameImage> game;
};

TEST_F(StartWarningsNoticeTest, ShownOnceOnTheFirstTickWithAPlayer) {
    struct Case {
        const char* what;
        std::string mirel_toml;
        std::uint16_t index, count;
        std::string log_file; // where the warnings went, "" for nowhere
        std::vector<std::string> shown;
        int logged = 0; // warning lines in the log file
    };
    const Case cases[] = {
        {"two bad lines",
         two_bad_lines,
         0,
         1,
         "mirel.log",
         {"Mirel: configuration warnings: 2, details in mirel.log"},
         2},
        {"no warnings", "log_file = true\n", 0, 1, "mirel.log", {}, 0},
        // A hundred listed and one line for the rest; the player hears of all of them.
        {"a flood of bad lines",
         bad_lines(150),
         0,
         1,
         "mirel.log",
         {"Mirel: configuration warnings: 150, details in mirel.log"},
         101},
        {"the second of two mods",
         two_bad_lines,
         1,
         2,
         "mods/quiet.log",
         {"Mirel: configuration warnings: 2, details in mods\\quiet.log"},
         2},
        {"in German",
         std::string("language = de\n") + two_bad_lines,
         0,
         1,
         "mirel.log",
         {"Mirel: Konfigurationswarnungen: 2, Details in mirel.log"},
         2},
        {"in French",
         std::string("language = fr_FR.UTF-8\n") + two_bad_lines,
         0,
         1,
         "mirel.log",
         {"Mirel : avertissements de configuration : 2, détails dans mirel.log"},
         2},
        {"with no log file",
         std::string("log_file = false\n") + two_bad_lines,
         0,
         1,
         "",
         {"Mirel: configuration warnings: 2 (no log file is written)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.mirel_toml, c.index, c.count);
        if (!c.log_file.empty()) {
            ASSERT_EQ(warning_lines(c.log_file), c.logged);
        }
        for (int i = 0; i < 5; ++i) mod.frame(); // loading: no player yet
        EXPECT_TRUE(shown().empty());
        std::uint64_t ped = game->add_player();
        mod.frame();
        EXPECT_EQ(shown(), c.shown);
        // A respawn or a loaded save is no new start.
        game->set_player(0);
        mod.frame();
        game->set_player(ped);
        for (int i = 0; i < 5; ++i) mod.frame();
        EXPECT_EQ(shown(), c.shown);
        TearDown();
    }
}

// A player before the game's UI (a loading screen over a spawned ped): the notice waits for a
// UI to show it on rather than being lost.
TEST_F(StartWarningsNoticeTest, WaitsForTheGamesUi) {
    start(two_bad_lines);
    game->set_ui(false);
    game->add_player();
    mod.frame();
    mod.frame();
    EXPECT_TRUE(shown().empty());
    game->set_ui(true);
    mod.frame();
    mod.frame();
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Mirel: configuration warnings: 2, details in mirel.log"});
}

} // namespace
} // namespace mirel::testing
