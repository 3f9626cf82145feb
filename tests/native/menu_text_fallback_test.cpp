// A menu whose movie the game can't load, drawn as text in the game's help-text box instead:
// taken on every load failure, the box following the menu's views (pages, prompts, the pad's
// buttons), an unchanged text renewed rather than sent every tick, a text the game had no UI
// for sent again, and the box emptied when the menu closes and when the mod unloads.
#include "menu_fixture.h"

#include "game/image.h"
#include "menu/prompt.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using sim::game::GameImage;

// Runs the menu against a simulated game in which loading the movie fails, and reads the outcome
// back from the image's model and the log: the box's current text and the recorded show and clear
// calls. The failure has to be set up before the menu is first opened, because the movie is tried
// then and not again at the next opening. The parameterized test goes through the ways a load can
// fail; the others use a game without the movie store and look at how the text follows the menu.
// The model also collects protocol errors, which TearDown turns into test failures.
constexpr const char* drawn_as_text = "menu: drawn as text in the game's help box instead";
constexpr const char* keys = "   [Up/Down] [Enter] [Esc]";

class MenuTextTest : public MenuTest {
  protected:
    // A game without the movie store, as the measured build is to this module today.
    void attach_game_without_movies() {
        sim::game::ImageOptions options;
        options.movie_store = false;
        // The assignment lets go of the image the fixture made, so the module has to be given the
        // new base before it runs another frame.
        game = std::make_unique<GameImage>(options);
        mod.set_game_base(game->base());
    }
    void TearDown() override {
        // Read before the base class tears down, so a wrong call to the simulated game fails the
        // test even when its own expectations held.
        for (const auto& e : game->model().protocol_errors) ADD_FAILURE() << e;
        MenuTest::TearDown();
    }
    // An empty box reads as "(none)", which keeps it apart from a box showing an empty text.
    std::string help() { return game->model().help_text.value_or("(none)"); }
    // Counts calls, renewals of the same text included. The model's help_texts() does not grow
    // when a text is merely renewed, so the two together tell a renewal from a change.
    std::size_t shows() { return std::size_t(game->model().calls("help_text_show")); }
    std::size_t clears() { return std::size_t(game->model().calls("help_text_clear")); }
    // Drains the log and keeps only lines that start with "menu" or "text prompt". Whatever
    // follows "menu opened; " is cut off, so tests need not know it, while a line such as "menu:
    // can't be shown: ..." passes whole.
    std::vector<std::string> menu_lines() {
        std::vector<std::string> out;
        for (std::string& line : new_log_lines()) {
            if (line.rfind("menu opened; ", 0) == 0) line = "menu opened";
            if (line.rfind("menu", 0) == 0 || line.rfind("text prompt", 0) == 0)
                out.push_back(std::move(line));
        }
        return out;
    }
};

struct LoadFailure {
    const char* what;
    std::function<void(GameImage&)> knob; // null: a game without the movie store
    const char* failure;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the struct's raw bytes instead of the case's name.
void PrintTo(const LoadFailure& c, std::ostream* out) {
    *out << c.what;
}

class MenuTextLoadFailure : public MenuTextTest,
                            public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(MenuTextLoadFailure, TheMenuIsDrawnAsTextFromTheFirstViewOn) {
    const LoadFailure& c = GetParam();
    // The knob changes the image the fixture already attached. Only the case without a knob needs
    // a new image, since the movie store is left out when the image is built.
    if (c.knob)
        c.knob(*game);
    else
        attach_game_without_movies();
    start();
    tap({vk_f10});
    EXPECT_EQ(menu_lines(), (std::vector<std::string>{
                                "menu opened", std::string("menu: can't be shown: ") + c.failure,
                                drawn_as_text}));
    ASSERT_TRUE(menus().any_open());
    EXPECT_EQ(help(), std::string("Root 1/2   a") + keys);
    tap({vk_down});
    EXPECT_EQ(help(), std::string("Root 2/2   b") + keys);
    // The taps ran more frames than there are texts here: a frame that leaves the view alone adds
    // none.
    EXPECT_EQ(game->model().help_texts(),
              (std::vector<std::string>{std::string("Root 1/2   a") + keys,
                                        std::string("Root 2/2   b") + keys}));
    EXPECT_TRUE(game->model().notifications.empty());

    // Closed: the box is emptied once; opened again, no second try at the movie.
    tap({vk_f10});
    EXPECT_FALSE(menus().any_open());
    EXPECT_EQ(help(), "(none)");
    std::size_t cleared = clears();
    mod.frame(100);
    // The count is compared across one more frame, because help() alone could not tell a single
    // clear from one sent on every tick.
    EXPECT_EQ(clears(), cleared);
    menu_lines();
    tap({vk_f10});
    // No failure line and no "drawn as text" line this time: the failed load is remembered, and
    // the text appears straight away.
    EXPECT_EQ(menu_lines(), std::vector<std::string>{"menu opened"});
    EXPECT_EQ(help(), std::string("Root 1/2   a") + keys);
}

// The last argument makes each case's `what` part of the test's name, so a new one must be unique
// and use only letters, digits and underscores. The first two cases share a message: a store that
// is absent and one that isn't in place are reported alike.
INSTANTIATE_TEST_SUITE_P(
    Failures, MenuTextLoadFailure,
    ::testing::Values(
        LoadFailure{"no_movie_store", nullptr, "the movie store isn't where this build keeps it"},
        LoadFailure{"another_class_table",
                    [](GameImage& g) { g.model().movie_store.set_store_in_place(false); },
                    "the movie store isn't where this build keeps it"},
        LoadFailure{"no_ui", [](GameImage& g) { g.model().movie_store.set_ui_up(false); },
                    "the game's UI isn't up yet"},
        LoadFailure{"ids_taken",
                    [](GameImage& g) {
                        // Takes 64 ids in steps of 0x10000, from 0x4D49524C up to 0x4D88524C, so
                        // that a search along these steps finds none of them free.
                        for (u32 i = 0; i < 64; ++i)
                            g.model().movie_store.foreign_ids.insert(0x4D49524C + 0x10000 * i);
                    },
                    "the menu scene already exists"},
        LoadFailure{"full", [](GameImage& g) { g.model().movie_store.room = 0; },
                    "the game's movie store is full"},
        LoadFailure{"no_view", [](GameImage& g) { g.model().movie_store.set_view_present(false); },
                    "the game has no movie view to take the UI size from yet"},
        LoadFailure{"no_loader", [](GameImage& g) { g.model().movie_store.set_loader_up(false); },
                    "the game's movie loader isn't up yet"},
        LoadFailure{"file_refused",
                    [](GameImage& g) { g.model().movie_store.loader_refuses = true; },
                    "the game couldn't load the movie"},
        LoadFailure{"no_slot", [](GameImage& g) { g.model().movie_store.no_free_slot = true; },
                    "the movie store had no free slot"},
        LoadFailure{"view_out_of_memory",
                    [](GameImage& g) { g.model().movie_store.view_out_of_memory = true; },
                    "out of memory"},
        LoadFailure{"scene_exists",
                    [](GameImage& g) {
                        g.model().movie_store.scene_answer = sim::game::SceneAnswer::exists;
                    },
                    "the movie's scene already exists"},
        LoadFailure{"scene_refused",
                    [](GameImage& g) {
                        g.model().movie_store.scene_answer = sim::game::SceneAnswer::refused;
                    },
                    "the game refused the scene"}),
    [](const ::testing::TestParamInfo<LoadFailure>& info) { return std::string(info.param.what); });

TEST_F(MenuTextTest, APromptIsDrawnAsTextAndAnswered) {
    attach_game_without_movies();
    start();
    tap({vk_f10}); // the movie is found missing once, by the menu
    tap({vk_f10});
    std::vector<std::string> answers;
    Status asked = menus().ask_text(menu::TextPrompt{
        String("Name"), String("Bob"), [&answers](ModContext&, Optional<Str> text) -> Status {
            answers.push_back(text ? std::string(text.value().data(), text.value().size())
                                   : "none");
            return {};
        }});
    ASSERT_TRUE(asked.ok());
    // A successful ask_text() only accepts the prompt; it takes this frame to put it in the box.
    mod.frame(100);
    EXPECT_EQ(help(), std::string("Name: Bob_   OK") + keys);
    tap({'X'});
    EXPECT_EQ(help(), std::string("Name: Bobx_   OK") + keys);
    tap({vk_enter});
    EXPECT_EQ(answers, std::vector<std::string>{"Bobx"});
    // No menu was open under the prompt, so answering it leaves the box empty.
    EXPECT_EQ(help(), "(none)");
}

// Rename on the menu's page: the prompt takes the box over, and the page comes back after it.
TEST_F(MenuTextTest, APromptOverTheMenuIsDrawnAsTextAndTheMenuComesBack) {
    attach_game_without_movies();
    std::vector<std::string> answers;
    script.on_event_with_context = [&answers](ModContext& ctx, const MenuEvent& event) -> Status {
        // Event rows count from 0 and the shown position from 1, so row 1 is the one drawn as
        // "Root 2/2". Other events return at once and ask nothing. Asked from the menu's own
        // handler, the prompt is accepted although the menu is open.
        if (event.kind != MenuEvent::Kind::Activated || event.row != 1) return {};
        return ctx.ask_text("Name", "Bob", [&answers](ModContext&, Optional<Str> text) -> Status {
            answers.push_back(text ? std::string(text.value().data(), text.value().size())
                                   : "none");
            return {};
        });
    };
    start();
    tap({vk_f10}); // the movie is found missing once, by the menu
    tap({vk_down});
    EXPECT_EQ(help(), std::string("Root 2/2   b") + keys);
    tap({vk_enter});
    EXPECT_EQ(help(), std::string("Name: Bob_   OK") + keys);
    tap({0x2E}); // Delete
    tap({'X'});
    // Delete removed all of Bob, not one character, so only the x typed after it is left.
    EXPECT_EQ(help(), std::string("Name: x_   OK") + keys);
    tap({vk_enter});
    EXPECT_EQ(answers, std::vector<std::string>{"x"});
    // The page comes back with its selection kept on the second row.
    EXPECT_EQ(help(), std::string("Root 2/2   b") + keys);
}

TEST_F(MenuTextTest, AnUnchangedTextIsRenewedBeforeItsDurationRunsOut) {
    attach_game_without_movies();
    start();
    tap({vk_f10});
    ASSERT_EQ(shows(), 1u);
    EXPECT_EQ(game->model().help_text_calls.back().duration, 3600.0f);
    for (int i = 0; i < 28; ++i) mod.frame(100); // 2.9 s since the show, with the tap's up frame
    EXPECT_EQ(shows(), 1u);
    // This frame brings the time since the first show to 3.0 s, and the text is sent again
    // although nothing changed.
    mod.frame(100);
    EXPECT_EQ(shows(), 2u);
    EXPECT_EQ(help(), std::string("Root 1/2   a") + keys);
    EXPECT_EQ(game->model().help_texts().size(), 1u); // the same text again
}

TEST_F(MenuTextTest, ATextTheGameHadNoUiForIsSentWhenItIsBack) {
    attach_game_without_movies();
    start();
    game->set_ui(false); // a loading screen
    tap({vk_f10});
    EXPECT_TRUE(menus().any_open());
    EXPECT_EQ(shows(), 0u);
    game->set_ui(true);
    // One 100 ms frame is enough because the text was not counted as sent while the UI was away;
    // otherwise it would have to wait for its renewal.
    mod.frame(100);
    EXPECT_EQ(help(), std::string("Root 1/2   a") + keys);
}

TEST_F(MenuTextTest, ThePadUsedLastNamesItsButtons) {
    attach_game_without_movies();
    start();
    tap({vk_f10});
    pad_frame(0x0002, 100); // DPadDown
    pad_frame(0, 100);
    EXPECT_EQ(help(), "Root 2/2   b   (Up/Down) (A) (B)");
    // A single key press brings the keyboard's labels back, and Down from the last row wraps to
    // the first.
    tap({vk_down});
    EXPECT_EQ(help(), std::string("Root 1/2   a") + keys);
}

TEST_F(MenuTextTest, UnloadEmptiesTheBox) {
    attach_game_without_movies();
    start();
    tap({vk_f10});
    ASSERT_EQ(help(), std::string("Root 1/2   a") + keys);
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(help(), "(none)");
    // The last call has to be a clear, so the box was emptied by the module and not left to run
    // out.
    EXPECT_FALSE(game->model().help_text_calls.back().show);
}

} // namespace
} // namespace mirel::testing
