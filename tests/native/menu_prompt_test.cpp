// Text prompts: shown on the next tick with OK and Cancel, answered with the text or nothing,
// refused while the mod's menu is open or can't be shown, and usable by a mod without menus.
#include "menu_fixture.h"

#include "game/image.h"
#include "menu/prompt.h"

namespace mirel::testing {
namespace {

// Drives text prompts through simulated keys and checks the answers, the log and the mod's own
// menu. An action queued by name asks for the text on a later frame; the answer handler writes
// into g_answers, and so does the action when its request is refused, so one list tells answered,
// cancelled and refused apart. That list is a global, so it is cleared in SetUp and again between
// cases. new_log_lines() is often called just to drain the log: what one step logged has to be
// taken out before the lines of the next are compared.
constexpr std::uint8_t vk_x = 'X';

std::vector<std::string> g_answers;

// Without a result function the handler reports success after recording. With one, its Status
// becomes the handler's own, which is how a failing answer is produced.
TextAnswer recording_answer(std::function<Status()> result = {}) {
    return [result](ModContext&, Optional<Str> text) -> Status {
        g_answers.push_back(text ? "text:" + std::string(text.value().data(), text.value().size())
                                 : "none");
        return result ? result() : Status();
    };
}

std::string str(Str s) {
    return std::string(s.data(), s.size());
}

// A refusal is recorded and then swallowed: the action itself still returns success, so a refused
// prompt shows up as a "refused:" entry and not as a failed action.
ActionHandler asking(std::function<Status()> result = {}) {
    return [result](ModContext& ctx) -> Status {
        Status asked = ctx.ask_text("Name", "Bob", recording_answer(result));
        if (!asked) g_answers.push_back("refused:" + str(asked.error().text()));
        return {};
    };
}

class MenuPromptTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_answers.clear();
    }
    void start_asking(std::function<Status()> result = {}) {
        start([result](ModDefinition& def) { def.add_action("ask", asking(result)); });
    }
    // A failed ASSERT ends only this helper, not the test that called it. The last line throws
    // away what showing the prompt logged, so later comparisons start from an empty log.
    void ask() {
        ASSERT_EQ(mod.queue_action("ask"), module::queued);
        mod.frame();
        ASSERT_TRUE(menus().at(0).showing_prompt());
        new_log_lines();
    }
    menu::MenuView view() {
        menu::MenuView out;
        EXPECT_TRUE(menus().at(0).view(out));
        return out;
    }
};

TEST_F(MenuPromptTest, ThePromptPageHoldsTheTextWithOkAndCancel) {
    start_asking();
    ask();
    menu::MenuView v = view();
    EXPECT_EQ(str(v.title), "Name");
    EXPECT_TRUE(v.has_search);
    EXPECT_EQ(str(v.search), "Bob");
    ASSERT_EQ(v.rows.size(), 2u);
    EXPECT_EQ(str(v.rows[0].label), "OK");
    EXPECT_EQ(str(v.rows[0].value), "Bob");
    EXPECT_EQ(str(v.rows[1].label), "Cancel");
    EXPECT_EQ(str(v.help), "Enter accepts; Delete clears the text");
    EXPECT_EQ(menu::prompt_page("t", "").id, 165u);
    EXPECT_FALSE(menu::prompt_page("t", "").notify);
    // Typing edits the text and OK's value follows it.
    tap({vk_x});
    tap({vk_backspace});
    tap({vk_backspace});
    // From Bob, x without Shift gives Bobx, two backspaces leave Bo, and X with Shift adds a
    // capital: BoX.
    tap({vk_shift, vk_x});
    v = view();
    EXPECT_EQ(str(v.search), "BoX");
    EXPECT_EQ(str(v.rows[0].value), "BoX");
    tap({vk_down});
    EXPECT_EQ(str(view().help), "Escape cancels");
    EXPECT_TRUE(g_answers.empty());
    EXPECT_TRUE(script.calls.empty()); // nothing of this reaches the mod's menu
}

TEST_F(MenuPromptTest, OkAnswersTheTextCancelAndEscapeAnswerNothing) {
    struct Case {
        const char* what;
        // The keys of one inner list go down together for one frame and are up for the next.
        std::vector<std::vector<std::uint8_t>> taps;
        std::string answer;
        std::vector<std::string> lines;
    };
    // Typing writes no log line, so the OK case expects only the Select although x was typed
    // first. In the last case Up goes from OK, the first row, round to Cancel, and Enter then
    // answers nothing.
    const std::vector<Case> cases = {
        {"OK", {{vk_x}, {vk_enter}}, "text:Bobx", {"menu: Select"}},
        {"Cancel", {{vk_x}, {vk_down}, {vk_enter}}, "none", {"menu: Down", "menu: Select"}},
        {"Escape", {{vk_escape}}, "none", {"menu: Back"}},
        // Up and Left are nothing to a prompt; the selection still moves.
        {"Up wraps to Cancel",
         {{vk_up}, {0x25}, {vk_enter}},
         "none",
         {"menu: Up", "menu: Left", "menu: Select"}},
    };
    start_asking();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_answers.clear();
        ask();
        for (const auto& keys : c.taps) {
            windows.release_all_keys();
            for (std::uint8_t vk : keys) windows.set_key(vk, true);
            mod.frame(100);
            frame_with_keys({}, 100);
        }
        EXPECT_EQ(g_answers, std::vector<std::string>{c.answer});
        EXPECT_FALSE(menus().any_open());
        EXPECT_EQ(new_log_lines(), c.lines);
    }
    EXPECT_TRUE(script.calls.empty());
}

// OK is selected when the prompt appears, so a prompt that took a held Enter for a press would
// answer within the three frames. The frame without keys is what makes the next Enter count.
TEST_F(MenuPromptTest, AKeyHeldWhenThePromptIsShownActsOnlyAfterARelease) {
    start_asking();
    windows.set_key(vk_enter, true);
    ASSERT_EQ(mod.queue_action("ask"), module::queued);
    for (int i = 0; i < 3; ++i) mod.frame();
    EXPECT_TRUE(g_answers.empty());
    frame_with_keys({});
    tap({vk_enter});
    EXPECT_EQ(g_answers, std::vector<std::string>{"text:Bob"});
}

TEST_F(MenuPromptTest, APromptIsRefusedWhileTheMenuIsOpenOrCantBeShown) {
    start_asking();
    open_menu();
    // An ordinary action does not even run while the menu is open.
    ASSERT_EQ(mod.queue_action("ask"), module::queued);
    mod.frame();
    // Had the action run, asking() would have recorded a refusal, so an empty list shows that it
    // did not run.
    EXPECT_TRUE(g_answers.empty());
    tap({vk_f10});
    new_log_lines();

    struct Case {
        const char* what;
        bool unable;
        std::string line;
    };
    // The order matters: nothing here undoes mark_unable_to_show(), so that case has to come last.
    for (const Case& c : {Case{"open", false, "the mod's menu is open"},
                          Case{"can't be shown", true, "the menu can't be shown"}}) {
        SCOPED_TRACE(c.what);
        g_answers.clear();
        // Refused as the call's answer: the answer handler is never called.
        if (c.unable) {
            menus().at(0).mark_unable_to_show();
            mod.queue_action("ask");
            mod.frame();
        } else {
            open_menu();
            // The action can't be used with the menu open, so the request goes straight to the
            // runtime's menus and the refusal is recorded by hand in the form asking() uses.
            Status asked = module_state().entry.runtime_for_tests()->menus().ask_text(
                menu::TextPrompt{String("Name"), String("Bob"), recording_answer()});
            ASSERT_FALSE(asked.ok());
            EXPECT_EQ(asked.error().kind(), ErrorKind::Failed);
            g_answers.push_back("refused:" + str(asked.error().text()));
            mod.frame();
            EXPECT_TRUE(menus().at(0).is_open());
            EXPECT_FALSE(menus().at(0).showing_prompt());
        }
        // The error's text puts its kind before the reason, as in "failed: the mod's menu is
        // open"; the log line below carries the reason alone.
        EXPECT_EQ(g_answers, std::vector<std::string>{"refused:failed: " + c.line});
        EXPECT_EQ(new_log_lines(),
                  std::vector<std::string>{"text prompt `Name`: not shown, " + c.line});
        if (!c.unable) tap({vk_f10});
        new_log_lines();
    }
}

TEST_F(MenuPromptTest, TheMenusKeyClosesAPromptWithNoAnswerAndNoWordToTheMenu) {
    start_asking();
    ask();
    tap({vk_f10});
    EXPECT_FALSE(menus().any_open());
    // Closing still calls the answer handler, once and without a text, so the list holds "none"
    // and is not empty.
    EXPECT_EQ(g_answers, std::vector<std::string>{"none"});
    EXPECT_TRUE(script.calls.empty());
    EXPECT_TRUE(new_log_lines().empty());
    // The menu opens as usual afterwards.
    tap({vk_f10});
    EXPECT_EQ(view_title(), "Root");
}

// Enter answered the prompt; held on, the game must not take it for its own.
TEST_F(MenuPromptTest, TheKeyThatAnswersIsHeldFromTheGameWhileItStaysDown) {
    sim::game::GameImage game;
    mod.set_game_base(game.base());
    start_asking();
    ask();
    frame_with_keys({}, 100);
    frame_with_keys({vk_enter}, 100);
    ASSERT_EQ(g_answers, std::vector<std::string>{"text:Bob"});
    // Each call runs a 0 ms frame of its own and tells whether that frame added to the image's
    // recorded disable_all calls.
    auto held = [&] {
        std::size_t before = game.model().disable_all_calls.size();
        mod.frame(0);
        return game.model().disable_all_calls.size() > before;
    };
    for (int i = 0; i < 10; ++i) {
        frame_with_keys({vk_enter}, 100);
        EXPECT_TRUE(held()) << i;
    }
    frame_with_keys({}, 350);
    EXPECT_FALSE(held());
    // The image is a local and is destroyed before the fixture's module, so the module is taken
    // off its base first.
    mod.set_game_base(0);
}

TEST_F(MenuPromptTest, AModWithoutMenusCanAskAndAFailingAnswerIsLogged) {
    set_up_with([](ModDefinition& def) {
        def.add_action("ask", asking([] { return Status(Error::not_in_game()); }));
    });
    mod.input_call();
    ASSERT_EQ(mod.queue_action("ask"), module::queued);
    mod.frame();
    ASSERT_EQ(menus().size(), 1u);
    // The mod added no menu, so the one entry here exists for the prompt and has no action of its
    // own.
    EXPECT_FALSE(menus().at(0).action());
    new_log_lines();
    tap({vk_enter});
    EXPECT_EQ(g_answers, std::vector<std::string>{"text:Bob"});
    String error = Error::not_in_game().text();
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{
                                   "menu: Select", "text prompt: the answer's handler failed: " +
                                                       str(error.view())}));
}

} // namespace
} // namespace mirel::testing
