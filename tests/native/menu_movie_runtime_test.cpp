// The runtime's menus and their movies together: what one open and close sends, a movie the game
// can't make ready (or, on another build, can't load) giving up the menu for good (the player
// told at the next press, text prompts refused), unload hiding what is shown before the movie
// goes, and a mod's second menu in a movie of its own.
#include "menu_fixture.h"

#include "game/image.h"
#include "menu/prompt.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using sim::game::MovieStore;

constexpr std::uint8_t vk_f9 = 0x78;
constexpr const char* not_opened =
    "menu: not opened, it can't be shown (see the earlier `menu:` line)";
constexpr const char* unsupported_notice = "Mirel: the menu can't be shown in this game build";

class MenuMovieRuntimeTest : public MenuTest {
  protected:
    MovieStore& store() { return game->model().movie_store; }
    std::size_t sets(const char* movie = "mirel_menu") {
        return store().calls_to(movie, "root.mirel_set").size();
    }
    std::size_t hides(const char* movie = "mirel_menu") {
        return store().calls_to(movie, "root.mirel_hide").size();
    }
    // Every "menu..." line since the last call, the movie's own included; the opening line
    // without its controller sources.
    std::vector<std::string> menu_lines() {
        std::vector<std::string> out;
        for (std::string& line : ActionTest::new_log_lines()) {
            if (line.rfind("menu opened; ", 0) == 0) line = "menu opened";
            if (line.rfind("menu", 0) == 0 || line.rfind("text prompt", 0) == 0)
                out.push_back(std::move(line));
        }
        return out;
    }
    // Frames with nothing pressed: the stand-in's movie is still loading for the first two.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) mod.frame(100);
    }
};

TEST_F(MenuMovieRuntimeTest, OpeningThenClosingWithoutAChangeSendsOneSetAndOneHide) {
    start();
    tap({vk_f10});
    settle();
    EXPECT_EQ(sets(), 1u);
    EXPECT_EQ(hides(), 0u);
    tap({vk_f10});
    settle();
    EXPECT_EQ(sets(), 1u);
    EXPECT_EQ(hides(), 1u);
    EXPECT_EQ(menu_lines(), (std::vector<std::string>{
                                "menu opened", "menu: movie loaded", "menu: on screen",
                                "menu: shown", "menu: page \"Root\" [en]: a | b", "menu: closed"}));

    // Opened again: the same movie, shown anew with the same page.
    tap({vk_f10});
    settle();
    EXPECT_EQ(sets(), 2u);
    EXPECT_EQ(store().movies().size(), 1u);
    EXPECT_EQ(menu_lines(), (std::vector<std::string>{"menu opened", "menu: shown",
                                                      "menu: page \"Root\" [en]: a | b"}));
}

TEST_F(MenuMovieRuntimeTest, AMenuClosedBeforeItsMovieWasReadyIsNeverSentAnything) {
    start();
    tap({vk_f10});
    tap({vk_f10});
    settle();
    EXPECT_EQ(sets(), 0u);
    EXPECT_EQ(hides(), 0u);
    EXPECT_FALSE(menus().any_open());
}

struct CantShowCase {
    const char* what;
    std::function<void(MovieStore&)> knob;
    const char* failure;
    bool loads; // the failure comes after the movie was loaded
    // A build other than the measured one, which has no help-text box to draw the menu in
    // instead, and no notification display either.
    bool other_build = false;
};

void PrintTo(const CantShowCase& c, std::ostream* out) {
    *out << c.what;
}

class MenuCantBeShownTest : public MenuMovieRuntimeTest,
                            public ::testing::WithParamInterface<CantShowCase> {};

TEST_P(MenuCantBeShownTest, TheMenuClosesForGoodAndThePlayerIsToldAtEachPress) {
    const CantShowCase& c = GetParam();
    game->set_ui(true);
    if (c.other_build) mod.set_build_stamp(0x0BADF00D);
    start();
    c.knob(store());
    tap({vk_f10});
    settle();
    std::vector<std::string> expected = {"menu opened"};
    if (c.loads) expected.push_back("menu: movie loaded");
    expected.push_back(std::string("menu: can't be shown: ") + c.failure);
    expected.push_back("menu: closed");
    EXPECT_EQ(menu_lines(), expected);
    EXPECT_FALSE(menus().any_open());
    // The mod hears the close only through `on_closed`: nothing it could answer.
    EXPECT_EQ(script.calls, (std::vector<std::string>{"build_root_page", "on_closed"}));
    EXPECT_TRUE(game->model().notifications.empty());

    // The game would take it now; the menu stays given up.
    store().set_ui_up(true);
    store().room = 64;
    store().root_answer = sim::game::RootAnswer::reached;
    script.calls.clear();
    for (int i = 0; i < 2; ++i) {
        tap({vk_f10});
        EXPECT_FALSE(menus().any_open());
        EXPECT_EQ(menu_lines(), std::vector<std::string>{not_opened}) << i;
    }
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(game->model().notifications,
              std::vector<std::string>(c.other_build ? 0 : 2, unsupported_notice));
    EXPECT_TRUE(game->model().help_text_calls.empty());
    EXPECT_EQ(sets(), 0u);
    EXPECT_EQ(hides(), 0u);

    std::vector<std::string> answers;
    Status asked = menus().ask_text(menu::TextPrompt{
        String("Name"), String("Bob"), [&answers](ModContext&, Optional<Str> text) -> Status {
            answers.push_back(text ? std::string(text.value().data(), text.value().size())
                                   : "none");
            return {};
        }});
    EXPECT_EQ(asked.error().kind(), ErrorKind::Failed);
    mod.frame(100);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(menu_lines(),
              std::vector<std::string>{"text prompt `Name`: not shown, the menu can't be shown"});
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MenuCantBeShownTest,
    ::testing::Values(CantShowCase{"ui_down_other_build", [](MovieStore& s) { s.set_ui_up(false); },
                                   "the game's UI isn't up yet", false, true},
                      CantShowCase{"store_full_other_build", [](MovieStore& s) { s.room = 0; },
                                   "the game's movie store is full", false, true},
                      CantShowCase{
                          "root_not_ready",
                          [](MovieStore& s) { s.root_answer = sim::game::RootAnswer::not_ready; },
                          "the movie isn't ready yet", true}),
    [](const ::testing::TestParamInfo<CantShowCase>& info) {
        return std::string(info.param.what);
    });

TEST_F(MenuMovieRuntimeTest, APromptWhoseMovieCantBeShownIsAnsweredWithNothing) {
    game->set_ui(true);
    mod.set_build_stamp(0x0BADF00D); // no help-text box to stand in
    start();
    store().set_ui_up(false);
    std::vector<std::string> answers;
    auto ask = [&] {
        return menus().ask_text(menu::TextPrompt{
            String("Name"), String("Bob"), [&answers](ModContext&, Optional<Str> text) -> Status {
                answers.push_back(text ? std::string(text.value().data(), text.value().size())
                                       : "none");
                return {};
            }});
    };
    // Taken when asked; only showing it finds the UI down.
    EXPECT_TRUE(ask().ok());
    settle();
    EXPECT_EQ(answers, std::vector<std::string>{"none"});
    EXPECT_FALSE(menus().any_open());
    EXPECT_EQ(menu_lines(),
              std::vector<std::string>{"menu: can't be shown: the game's UI isn't up yet"});
    // The menu shares the prompt's movie: it is given up too.
    tap({vk_f10});
    EXPECT_EQ(menu_lines(), std::vector<std::string>{not_opened});
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(ask().error().kind(), ErrorKind::Failed);
    mod.frame(100);
    EXPECT_EQ(answers, std::vector<std::string>{"none"});
    EXPECT_EQ(menu_lines(),
              std::vector<std::string>{"text prompt `Name`: not shown, the menu can't be shown"});
}

class MenuUnloadTest : public MenuMovieRuntimeTest, public ::testing::WithParamInterface<bool> {};

// Hidden exactly once, by whichever came first: the close or the unload.
TEST_P(MenuUnloadTest, UnloadHidesAShownMenuBeforeItsMovieGoes) {
    bool close_first = GetParam();
    start();
    tap({vk_f10});
    settle();
    ASSERT_EQ(sets(), 1u);
    if (close_first) {
        tap({vk_f10});
        settle();
    }
    ASSERT_EQ(store().movies().size(), 1u);
    u32 id = store().movies().begin()->first;
    store().entry_calls.clear();
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(hides(), 1u);
    std::vector<std::string> expected = {"remove"};
    if (!close_first) expected.insert(expected.begin(), "call root.mirel_hide");
    EXPECT_EQ(store().entry_calls, expected);
    EXPECT_EQ(store().removed, std::vector<std::uint32_t>{id});
    EXPECT_TRUE(store().movies().empty());
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuUnloadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ClosedBefore" : "OpenAtUnload");
                         });

TEST_F(MenuMovieRuntimeTest, ASecondMenuOfAModHasAMovieOfItsOwn) {
    MenuScript second;
    second.root = [] { return Result<Page>(Page::make("Second", button_rows({"x"}))); };
    mod.set_host_config("[keys]\nmenu_2 = F9\n");
    start([&second](ModDefinition& def) { EXPECT_TRUE(def.add_menu(scripted_menu(second))); });
    tap({vk_f9});
    settle();
    ASSERT_NE(store().movie_named("mirel_menu_m1"), nullptr);
    EXPECT_EQ(store().movie_named("mirel_menu"), nullptr);
    const sim::game::MovieCall* set = store().latest_set("mirel_menu_m1");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->args.at(0).text, "Second");

    tap({vk_f9});
    tap({vk_f10});
    settle();
    EXPECT_EQ(hides("mirel_menu_m1"), 1u);
    EXPECT_EQ(sets("mirel_menu_m1"), 1u);
    set = store().latest_set("mirel_menu");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->args.at(0).text, "Root");
    EXPECT_EQ(store().movies().size(), 2u);
    EXPECT_NE(store().movie_named("mirel_menu")->id, store().movie_named("mirel_menu_m1")->id);
}

} // namespace
} // namespace mirel::testing
