// A menu on the real DLL: F10 in the game's key table opens it, the keys move and select in
// it, and its events reach the mod; Escape closes it.
#include "e2e_fixture.h"
#include "game/image.h"

namespace e2e {
namespace {

constexpr std::uint8_t vk_f10 = 0x79, vk_down = 0x28, vk_enter = 0x0D, vk_escape = 0x1B;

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
              (std::vector<std::string>{"menu: movie loaded", "menu: Select",
                                        "menus: activated 0 on 3", "menu: on screen", "menu: shown",
                                        "menu: page \"Menus\" [en]: Go | Lock", "menu: Down",
                                        "menu: Select", "menus: toggled 1 to on", "menu: Back",
                                        "menus: closed", "menu: closed", "menus: on_closed"}));
    // What the movie was told: each view once, the switch flipped, then hidden.
    const sim::game::MovieStore& store = game.model().movie_store;
    std::vector<const sim::game::MovieCall*> sets = store.calls_to("mirel_menu", "root.mirel_set");
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0]->args.at(3).text, "a\tGo\t\n0\tLock\t");
    EXPECT_EQ(sets[1]->args.at(2).text, "2/2");
    EXPECT_EQ(sets[2]->args.at(3).text, "a\tGo\t\n1\tLock\t");
    EXPECT_EQ(store.calls_to("mirel_menu", "root.mirel_hide").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Dll, Menus,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
