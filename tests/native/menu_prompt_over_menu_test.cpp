// A text prompt asked from a menu's own event handler (a "Rename" row): shown as a page over
// the open menu, answered, and the menu back on the page it was asked from. Prompts asked from
// anywhere else stay refused while the menu is open. Delete empties a prompt's field.
#include "menu_fixture.h"

#include "game/image.h"
#include "menu/prompt.h"

namespace mirel::testing {
namespace {

constexpr std::uint8_t vk_x = 'X', vk_delete = 0x2E;
constexpr u32 root_id = 7, second_id = 8;

std::string str(Str s) {
    return std::string(s.data(), s.size());
}

class MenuPromptOverMenuTest : public MenuTest {
  protected:
    // Root: "Next" opens a second page whose row 1, "Rename", asks for a name.
    void start_renaming(int asks = 1) {
        script.root = [] {
            Page page = Page::make("Root", button_rows({"Next", "Other"}));
            page.id = root_id;
            return Result<Page>(std::move(page));
        };
        script.on_event = [this](PageStack& pages, const MenuEvent& event) -> Status {
            // Back from the prompt, after its answer: the Rename row shows the last answer.
            if (event.kind == MenuEvent::Kind::BackFromPrompt && event.page_id == second_id) {
                std::string last = answers.empty() ? "-" : answers.back();
                pages.top().rows[1].set_value(Str(last.data(), last.size()));
            }
            if (event.kind == MenuEvent::Kind::Activated && event.page_id == root_id &&
                event.row == 0) {
                Page page = Page::make("Second", button_rows({"Keep", "Rename", "Last"}));
                page.id = second_id;
                pages.push(std::move(page));
            }
            return {};
        };
        script.on_event_with_context = [this, asks](ModContext& ctx,
                                                    const MenuEvent& event) -> Status {
            if (event.kind != MenuEvent::Kind::Activated || event.page_id != second_id ||
                event.row != 1)
                return {};
            // Asked from the handler, each is taken: a second one is answered when it can't show.
            for (int i = 0; i < asks; ++i)
                EXPECT_TRUE(ctx.ask_text("Name", "Bob",
                                         [this](ModContext&, Optional<Str> text) -> Status {
                                             answers.push_back(text ? "text:" + str(text.value())
                                                                    : "none");
                                             return {};
                                         })
                                .ok());
            return {};
        };
        start();
    }
    // Opens the menu, goes to the second page and presses Rename; the prompt is up after.
    void rename() {
        open_menu();
        tap({vk_enter}); // Next
        tap({vk_down});
        tap({vk_enter}); // Rename: asked in this tick, shown in the next
        ASSERT_TRUE(menus().at(0).prompt_over_menu());
        script.calls.clear();
    }
    menu::MenuView view() {
        menu::MenuView out;
        EXPECT_TRUE(menus().at(0).view(out));
        return out;
    }
    const sim::game::MovieCall& last_set() {
        auto sets = game->model().movie_store.calls_to("mirel_menu", "root.mirel_set");
        EXPECT_FALSE(sets.empty());
        return *sets.back();
    }

    std::vector<std::string> answers;
};

TEST_F(MenuPromptOverMenuTest, RenameShowsThePromptOverTheMenuAsATextField) {
    start_renaming();
    rename();
    // Shown over the menu: no refusal, and the menu did not close.
    EXPECT_EQ(new_log_lines(),
              (std::vector<std::string>{"menu: Select", "menu: Down", "menu: Select"}));
    menu::MenuView v = view();
    EXPECT_EQ(str(v.title), "Name");
    EXPECT_EQ(str(v.search), "Bob");
    EXPECT_TRUE(v.text_field);
    EXPECT_EQ(str(v.help), "Enter accepts; Delete clears the text");
    // The movie gets no field label for a prompt, so it draws a text box, not "Search:".
    const sim::game::MovieCall& set = last_set();
    ASSERT_EQ(set.args.size(), 8u);
    EXPECT_EQ(set.args[0].text, "Name");
    EXPECT_EQ(set.args[1].text, "Bob");
    EXPECT_EQ(set.args[6].text, "");
    EXPECT_TRUE(answers.empty());
}

TEST_F(MenuPromptOverMenuTest, AnAnswerReturnsToThePageThePromptWasAskedFrom) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> taps;
        std::string answer;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"OK", {vk_x, vk_enter}, "text:Bobx", {"menu: Select"}},
        {"Cancel", {vk_down, vk_enter}, "none", {"menu: Down", "menu: Select"}},
        {"Escape", {vk_escape}, "none", {"menu: Back"}},
        {"Delete, then typing",
         {vk_delete, vk_x, vk_enter},
         "text:x",
         {"menu: Clear", "menu: Select"}},
    };
    start_renaming();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        rename();
        new_log_lines();
        for (std::uint8_t vk : c.taps) tap({vk});
        EXPECT_EQ(answers, std::vector<std::string>{c.answer});
        EXPECT_EQ(new_log_lines(), c.lines);
        // Back on the second page, on the Rename row; of the prompt the menu heard only that
        // its page is back, once the answer was in.
        EXPECT_FALSE(menus().at(0).showing_prompt());
        menu::MenuView v = view();
        EXPECT_EQ(str(v.title), "Second");
        EXPECT_EQ(v.selected, 1);
        EXPECT_FALSE(v.text_field);
        EXPECT_EQ(script.calls, std::vector<std::string>{"BackFromPrompt 8"});
        EXPECT_EQ(str(v.rows[1].value.view()), c.answer);
        script.calls.clear();
        EXPECT_EQ(last_set().args[0].text, "Second");
        // The menu goes on as before: Escape back to the root, Escape to close.
        tap({vk_escape});
        EXPECT_EQ(view_title(), "Root");
        tap({vk_escape});
        EXPECT_EQ(script.calls, (std::vector<std::string>{"Closed", "on_closed"}));
        new_log_lines();
    }
}

// The Enter that answered is still down on the menu's page: it must not press Rename again.
TEST_F(MenuPromptOverMenuTest, TheKeyThatAnsweredDoesNotActOnTheMenu) {
    start_renaming();
    rename();
    for (int i = 0; i < 5; ++i) frame_with_keys({vk_enter}, 100);
    EXPECT_EQ(answers, std::vector<std::string>{"text:Bob"});
    EXPECT_EQ(script.calls, std::vector<std::string>{"BackFromPrompt 8"});
    EXPECT_FALSE(menus().at(0).showing_prompt());
    frame_with_keys({}, 100);
    tap({vk_enter});
    EXPECT_EQ(script.calls, (std::vector<std::string>{"BackFromPrompt 8", "Activated 8 1"}));
}

TEST_F(MenuPromptOverMenuTest, TheMenusKeyClosesPromptAndMenu) {
    start_renaming();
    rename();
    new_log_lines();
    tap({vk_f10});
    EXPECT_FALSE(menus().any_open());
    EXPECT_EQ(answers, std::vector<std::string>{"none"});
    EXPECT_EQ(script.calls, (std::vector<std::string>{"Closed", "on_closed"}));
    EXPECT_EQ(new_log_lines(), std::vector<std::string>{"menu: closed"});
}

TEST_F(MenuPromptOverMenuTest, OnlyOnePromptAtATimeAndNoneFromOutsideTheHandler) {
    start_renaming(2);
    rename();
    // The second prompt of the same handler finds the first one up.
    EXPECT_EQ(answers, std::vector<std::string>{"none"});
    EXPECT_EQ(new_log_lines(),
              (std::vector<std::string>{"menu: Select", "menu: Down", "menu: Select",
                                        "text prompt `Name`: not shown, the mod's menu is open"}));
    tap({vk_escape});
    answers.clear();
    // Asked while the menu is open, but not from its handler: refused at once, no answer.
    Status asked = menus().ask_text(menu::TextPrompt{
        String("Elsewhere"), String(), [this](ModContext&, Optional<Str> text) -> Status {
            answers.push_back(text ? "text" : "none");
            return {};
        }});
    EXPECT_EQ(asked.error().kind(), ErrorKind::Failed);
    mod.frame(100);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(menus().at(0).showing_prompt());
    EXPECT_EQ(view_title(), "Second");
}

// Delete only means something in a prompt: a mod's search field keeps its text, and no input
// is logged for it.
TEST_F(MenuPromptOverMenuTest, DeleteOnAModsSearchPageDoesNothing) {
    script.root = [] {
        Page page = Page::make("Find", button_rows({"a"}));
        page.has_search = true;
        page.search = String("ab");
        return Result<Page>(std::move(page));
    };
    start();
    open_menu();
    tap({vk_delete});
    EXPECT_EQ(str(view().search), "ab");
    EXPECT_TRUE(script.calls.empty());
    EXPECT_TRUE(new_log_lines().empty());
}

} // namespace
} // namespace mirel::testing
