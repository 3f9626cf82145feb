// A menu on the real DLL: F10 in the game's key table opens it, the keys move and select in
// it, and its events reach the mod; Escape closes it.
#include "e2e_fixture.h"
#include "game/image.h"

namespace e2e {
namespace {

constexpr std::uint8_t vk_f10 = 0x79, vk_down = 0x28, vk_up = 0x26, vk_enter = 0x0D,
                       vk_escape = 0x1B, vk_delete = 0x2E;

class Menus : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        menus = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-menus"));
        menus->connect();
        menus->set_game_base(game.base());
        host().set_time_ms(10000);
        menus->input_call(); // start-up
    }
    void TearDown() override {
        if (menus) {
            EXPECT_EQ(menus->unload(), 0);
        }
    }
    void tap(std::uint8_t vk) {
        game.set_game_key(vk, true);
        menus->frame(100);
        game.set_game_key(vk, false);
        menus->frame(100);
    }
    // The menu's and the mod's lines from the first "menu opened" on.
    std::vector<std::string> menu_lines() const {
        std::vector<std::string> out;
        for (const auto& line : log_messages())
            if (line.rfind("menu", 0) == 0) out.push_back(line);
        return out;
    }

    sim::game::GameImage game;
    std::unique_ptr<sim::ModCopy> menus;
};

TEST_P(Menus, F10OpensTheMenuAndItsEventsReachTheMod) {
    EXPECT_TRUE(contains(log_messages(), "action `menu` on F10"));
    tap(vk_f10);
    tap(vk_enter);
    tap(vk_down);
    tap(vk_enter);
    tap(vk_escape);
    std::vector<std::string> lines = menu_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("menu opened; pad sources: ", 0), 0u) << lines[0];
    // The movie is still loading while Enter is applied; it is on screen by the next key.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{
                  "menu: movie loaded", "menu: Select", "menus: activated 0 on 3",
                  "menu: on screen", "menu: shown", "menu: page \"Menus\" [en]: Go | Lock | Rename",
                  "menu: Down", "menu: Select", "menus: toggled 1 to on", "menu: Back",
                  "menus: closed", "menu: closed", "menus: on_closed"}));
    // What the movie was told: each view once, the switch flipped, then hidden.
    const sim::game::MovieStore& store = game.model().movie_store;
    std::vector<const sim::game::MovieCall*> sets = store.calls_to("mirel_menu", "root.mirel_set");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0]->args.at(3).text, "a\tGo\t\n0\tLock\t\na\tRename\t");
    EXPECT_EQ(sets[1]->args.at(2).text, "2/3");
    EXPECT_EQ(sets[2]->args.at(3).text, "a\tGo\t\n1\tLock\t\na\tRename\t");
    EXPECT_EQ(store.calls_to("mirel_menu", "root.mirel_hide").size(), 1u);
}

// Rename asks for a name from the menu's handler: the prompt shows over the menu as a text box,
// Delete empties it for the new name, and OK or Escape go back to the menu's page.
TEST_P(Menus, RenameShowsAPromptOverTheMenuAndReturnsToIt) {
    const sim::game::MovieStore& store = game.model().movie_store;
    auto last_set = [&] { return store.calls_to("mirel_menu", "root.mirel_set").back(); };
    tap(vk_f10);
    tap(vk_up); // wraps to Rename
    tap(vk_enter);
    const sim::game::MovieCall* prompt = last_set();
    EXPECT_EQ(prompt->args.at(0).text, "Name");
    EXPECT_EQ(prompt->args.at(1).text, "Menus");
    EXPECT_EQ(prompt->args.at(6).text, ""); // no "Search:": a text box
    EXPECT_EQ(prompt->args.at(5).text, "Enter accepts; Delete clears the text");
    tap(vk_delete);
    tap('A');
    tap('B');
    EXPECT_EQ(last_set()->args.at(1).text, "ab");
    tap(vk_enter);
    EXPECT_TRUE(contains(log_messages(), "menus: named `ab`"));
    EXPECT_EQ(last_set()->args.at(0).text, "Menus");
    EXPECT_EQ(last_set()->args.at(2).text, "3/3");

    tap(vk_enter);
    EXPECT_EQ(last_set()->args.at(0).text, "Name");
    tap(vk_escape);
    EXPECT_TRUE(contains(log_messages(), "menus: not renamed"));
    EXPECT_EQ(last_set()->args.at(0).text, "Menus");
    EXPECT_EQ(last_set()->args.at(2).text, "3/3");
    EXPECT_FALSE(contains(log_messages(), "menu: closed"));
    EXPECT_FALSE(contains(log_messages(), "text prompt `Name`: not shown, the mod's menu is open"));
    tap(vk_escape);
    EXPECT_TRUE(contains(log_messages(), "menus: closed"));
}

INSTANTIATE_TEST_SUITE_P(Dll, Menus,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
