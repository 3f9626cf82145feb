// Two mods with menus in one game on the real DLLs, on the real bus: a player with only a
// controller holds the chord, gets durvik's picker of both mods' menus, picks the other mod's
// and lands in it; and F10, which both mods' menus use, shows the picker once.
#include "e2e_fixture.h"
#include "game/image.h"
#include "stand_in_xinput.h"
#include "windows_in_front.h"

namespace e2e {
namespace {

constexpr std::uint16_t view = 0x0020, dpad_down = 0x0002, a = 0x1000;
constexpr std::uint8_t vk_f10 = 0x79;

class PadChord : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        ASSERT_TRUE(stand_in_xinput_pads().loaded) << "the stand-in xinput1_4.dll did not load";
        for (std::uint32_t user = 0; user < 4; ++user)
            stand_in_xinput_pads().set_pad(user, 0, 0, 0, 0);
        stand_in_xinput_pads().set_pad(0, 1, 0, 0, 0);
        menus = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-menus"));
        // The bus outlives each test and keeps the times its mods wrote: a clock that went
        // back would find the controls still held by an earlier test's menu.
        host().set_time_ms(host().time_ms() + 60000);
        std::uint16_t index = 0;
        // durvik first: its menu comes first on the bus, so it hosts the chord and the keys.
        for (sim::ModCopy* copy : {mod.get(), menus.get()}) {
            copy->connect(index++, 2);
            copy->set_game_base(game.base());
            copy->input_call();
        }
        frames(0, 16);
    }
    void TearDown() override {
        if (menus) {
            EXPECT_EQ(menus->unload(), 0);
        }
        EXPECT_EQ(mod->unload(), 0);
    }
    // One frame of the game: both mods tick at the same time, the pad as given.
    void frames(std::uint16_t buttons, std::uint64_t ms) {
        stand_in_xinput_pads().set_pad(0, 1, buttons, 0, 0);
        host().set_time_ms(host().time_ms() + ms);
        mod->input_call();
        menus->input_call();
    }
    void tap(std::uint16_t button) {
        frames(button, 100);
        frames(0, 100);
    }
    std::vector<std::string> durvik_log() const { return log_messages("mods\\mirel-durvik.log"); }
    std::vector<std::string> menus_log() const { return log_messages("mods\\mirel-menus.log"); }
    // The last view durvik's picker movie was given: its rows.
    std::string picker_rows() {
        std::string rows;
        for (const sim::game::MovieCall& call : game.model().movie_store.calls())
            if (call.function == "root.mirel_set" && call.args.at(0).text == "Mirel Mods")
                rows = call.args.at(3).text;
        return rows;
    }

    sim::game::GameImage game;
    std::unique_ptr<sim::ModCopy> menus;
};

TEST_P(PadChord, TheChordShowsThePickerAndAPickOpensTheOtherModsMenu) {
    WindowInFront front(InFront::Game);
    ASSERT_TRUE(front.ok()) << front.failure();
    frames(view | dpad_down, 16);
    frames(view | dpad_down, 300);
    EXPECT_FALSE(contains(durvik_log(), "pad menu: picker with 2 mod menus"));
    frames(view | dpad_down, 300);
    frames(0, 16);
    EXPECT_TRUE(contains(durvik_log(), "pad menu: View + DPadDown held 600 ms"));
    EXPECT_TRUE(contains(durvik_log(), "pad menu: picker with 2 mod menus"));
    EXPECT_TRUE(contains(menus_log(), "pad menu: View + DPadDown held 600 ms"));
    EXPECT_FALSE(contains(menus_log(), "menu opened; pad sources: xinput/bus 0x0022, gameinput "
                                       "untried, game pad none, keyboard idle"));
    frames(0, 400); // the picker's movie is on screen
    EXPECT_EQ(picker_rows(), "s\tDurvik\tmirel-durvik\ns\tMenus\tmirel-menus");
    tap(dpad_down);
    tap(a);
    frames(0, 16);
    frames(0, 400);
    bool opened = false;
    for (const std::string& line : menus_log())
        opened = opened || line.rfind("menu opened", 0) == 0;
    EXPECT_TRUE(opened) << "mirel-menus never opened its menu";
    EXPECT_FALSE(contains(durvik_log(), "pad menu: mirel-menus didn't open its menu"));
    EXPECT_TRUE(contains(menus_log(), "menu: page \"Menus\" [en]: Go | Lock | Rename"));
}

TEST_P(PadChord, F10SharedByBothModsShowsThePickerOnce) {
    EXPECT_TRUE(contains(durvik_log(), "keys: F10 opens the menus of mirel-durvik and "
                                       "mirel-menus; it shows the picker"));
    game.set_game_key(vk_f10, true);
    frames(0, 100);
    game.set_game_key(vk_f10, false);
    frames(0, 100);
    frames(0, 400);
    EXPECT_TRUE(contains(durvik_log(), "keys: picker with 2 mod menus"));
    EXPECT_EQ(picker_rows(), "s\tDurvik\tmirel-durvik\ns\tMenus\tmirel-menus");
    for (const std::string& line : menus_log()) EXPECT_NE(line.rfind("menu opened", 0), 0u) << line;
}

INSTANTIATE_TEST_SUITE_P(Dll, PadChord,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
