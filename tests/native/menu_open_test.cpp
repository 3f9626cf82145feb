// Opening and closing: the root page's error, a menu that can't be shown, one menu of a mod at
// a time, the mod's errors, the while-open step, and the game's controls held while a menu is
// open and just after.
#include "menu_fixture.h"

#include "game/image.h"

namespace mirel::testing {
namespace {

constexpr std::uint8_t vk_f9 = 0x78;

std::string text(const Error& error) {
    String s = error.text();
    return std::string(s.view().data(), s.size());
}

class MenuOpenTest : public MenuTest {};

TEST_F(MenuOpenTest, ARootPageErrorKeepsTheMenuClosed) {
    script.root = [] { return Result<Page>(Error::not_ready()); };
    start();
    tap({vk_f10});
    EXPECT_FALSE(menus().any_open());
    EXPECT_EQ(new_log_lines(),
              std::vector<std::string>{"menu: can't open: " + text(Error::not_ready())});
    // It is asked again at the next press.
    tap({vk_f10});
    EXPECT_EQ(script.calls, (std::vector<std::string>{"build_root_page", "build_root_page"}));
}

TEST_F(MenuOpenTest, AMenuThatCantBeShownClosesAndNeverOpensAgain) {
    attach_game();
    game->set_ui(true);
    start();
    open_menu();
    menus().at(0).mark_unable_to_show();
    mod.frame();
    EXPECT_EQ(new_log_lines(), std::vector<std::string>{"menu: closed"});
    EXPECT_EQ(script.calls, std::vector<std::string>{"on_closed"});
    script.calls.clear();
    for (int i = 0; i < 2; ++i) {
        tap({vk_f10});
        EXPECT_FALSE(menus().any_open());
        EXPECT_EQ(new_log_lines(),
                  std::vector<std::string>{
                      "menu: not opened, it can't be shown (see the earlier `menu:` line)"});
    }
    EXPECT_TRUE(script.calls.empty());
    EXPECT_EQ(game->model().notifications,
              std::vector<std::string>(2, "Mirel: the menu can't be shown in this game build"));
}

TEST_F(MenuOpenTest, OneMenuOfAModAtATime) {
    MenuScript second;
    second.root = [] { return Result<Page>(Page::make("Second", numbered_rows(2))); };
    mod.set_host_config("[keys]\nmenu_2 = F9\n");
    start([&second](ModDefinition& def) { EXPECT_TRUE(def.add_menu(scripted_menu(second))); });
    open_menu();
    tap({vk_f9});
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(view_title(), "Root");
    tap({vk_f10});
    tap({vk_f9});
    EXPECT_EQ(second.calls, std::vector<std::string>{"build_root_page"});
    EXPECT_FALSE(menus().at(0).is_open());
    EXPECT_TRUE(menus().at(1).is_open());
    tap({vk_f10});
    EXPECT_FALSE(menus().at(0).is_open());
}

TEST_F(MenuOpenTest, TheModsErrorsAreLoggedAndItsPagesFollowed) {
    script.on_event = [](PageStack& pages, const MenuEvent& event) -> Status {
        if (event.kind == MenuEvent::Kind::Activated && event.row == 0) {
            pages.push(Page::make("Picker", numbered_rows(12)));
            // Left past the rows: the menu brings the selection back onto them.
            pages.top().selected = 40;
            return {};
        }
        if (event.kind == MenuEvent::Kind::Activated) return Error::not_in_game();
        return {};
    };
    start();
    open_menu();
    tap({vk_down});
    tap({vk_enter});
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{"menu: Down", "menu: Select",
                                                         "menu: " + text(Error::not_in_game())}));
    EXPECT_TRUE(menus().any_open());
    tap({vk_up});
    tap({vk_enter});
    EXPECT_EQ(view_title(), "Picker");
    menu::MenuView view;
    ASSERT_TRUE(menus().at(0).view(view));
    EXPECT_EQ(view.position, 12u);
    EXPECT_EQ(view.selected, 9);
    // From the last row, Down wraps to the first.
    tap({vk_down});
    ASSERT_TRUE(menus().at(0).view(view));
    EXPECT_EQ(view.position, 1u);
    // Back on the plain second page: no event, the root again.
    script.calls.clear();
    tap({vk_escape});
    EXPECT_EQ(view_title(), "Root");
    EXPECT_TRUE(script.calls.empty());
    EXPECT_GT(script.while_open, 0);
}

// Keys read by a tick on another thread reach the menu at the home thread's next tick.
TEST_F(MenuOpenTest, PressesSeenOnAnotherThreadAreAppliedByTheHomeThread) {
    script.root = [] {
        Page page = Page::make("Root", numbered_rows(5));
        page.notify = true;
        return Result<Page>(std::move(page));
    };
    start();
    open_menu();
    // Pressed and released while only the other thread called.
    sim::Host::set_thread_id_for_this_thread(7);
    frame_with_keys({vk_down});
    frame_with_keys({});
    EXPECT_TRUE(script.calls.empty());
    sim::Host::set_thread_id_for_this_thread(0);
    frame_with_keys({});
    EXPECT_EQ(script.calls, std::vector<std::string>{"Highlighted 0 1"});
}

TEST_F(MenuOpenTest, UnloadDropsAnOpenMenuWithoutAWordToTheMod) {
    start();
    open_menu();
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_TRUE(script.destroyed);
    EXPECT_TRUE(script.calls.empty());
}

TEST_F(MenuOpenTest, TheGamesControlsAreHeldWhileOpenAndJustAfter) {
    attach_game();
    start();
    auto held = [&] {
        std::size_t before = game->model().disable_all_calls.size();
        mod.frame(0);
        return game->model().disable_all_calls.size() > before;
    };
    frame_with_keys({}, 100);
    EXPECT_FALSE(held());
    open_menu();
    frame_with_keys({}, 1000);
    EXPECT_TRUE(held());
    // Escape closes it; Down, still held, keeps the hold going.
    frame_with_keys({vk_escape, vk_down}, 100);
    EXPECT_FALSE(menus().any_open());
    for (int i = 0; i < 10; ++i) {
        frame_with_keys({vk_down}, 100);
        EXPECT_TRUE(held()) << i;
    }
    frame_with_keys({}, 349);
    EXPECT_TRUE(held());
    frame_with_keys({}, 1);
    EXPECT_FALSE(held());
}

} // namespace
} // namespace mirel::testing
