// Controllers on the real DLL: a button on the stand-in xinput1_4.dll reaches the mod while
// the game's window is in front, with its empty slots asked once a second, and a button in
// the game's own controller records reaches it while no window of the game's, or another
// program's window, is.
#include "e2e_fixture.h"
#include "game/image.h"
#include "stand_in_xinput.h"
#include "windows_in_front.h"

#include <windows.h>

namespace e2e {
namespace {

constexpr std::uint16_t a = 0x1000, dpad_up = 0x0001;

const StandInXInputPads& stand_in() {
    return stand_in_xinput_pads();
}

class Pads : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        ASSERT_TRUE(stand_in().loaded) << "the stand-in xinput1_4.dll did not load";
        for (std::uint32_t user = 0; user < 4; ++user) stand_in().set_pad(user, 0, 0, 0, 0);
        pads = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-pads"));
        pads->connect();
        pads->set_game_base(game.base());
        table = game.game_table();
        pads->publish_game_table(&table);
        host().set_time_ms(10000);
        pads->input_call();
    }
    void TearDown() override {
        if (pads) {
            EXPECT_EQ(pads->unload(), 0);
        }
    }
    // What the mod's `look` action saw on the next tick.
    std::string look() {
        EXPECT_EQ(pads->queue_action("look"), 0);
        pads->frame(16);
        std::string last;
        for (const auto& line : log_messages())
            if (line.rfind("pads: ", 0) == 0) last = line;
        return last;
    }

    sim::game::GameImage game;
    sim::game::GameTableData table;
    std::unique_ptr<sim::ModCopy> pads;
};

TEST_P(Pads, AButtonOnTheStandInXInputReachesTheModWhileTheGameIsInFront) {
    WindowInFront front(InFront::Game);
    ASSERT_TRUE(front.ok()) << front.failure();
    stand_in().set_pad(2, 1, a, 0, 0);
    std::uint64_t before = stand_in().calls();
    EXPECT_EQ(look(), "pads: buttons 0x1000, pressed 0x1000, last device pad");
    EXPECT_EQ(stand_in().calls() - before, 4u); // the first tick asks all four
    // The connected pad every tick, the three empty slots again a second after they were
    // asked: a pad plugged in meanwhile works from then on.
    stand_in().set_pad(0, 1, dpad_up, 0, 0);
    before = stand_in().calls();
    EXPECT_EQ(look(), "pads: buttons 0x1000, pressed 0x0000, last device pad");
    pads->frame(968);
    EXPECT_EQ(stand_in().calls() - before, 2u);
    before = stand_in().calls();
    EXPECT_EQ(look(), "pads: buttons 0x1001, pressed 0x0001, last device pad");
    EXPECT_EQ(stand_in().calls() - before, 4u);
}

TEST_P(Pads, TheGamesControllerRecordsReachTheModWhileTheGameIsNotInFront) {
    for (InFront behind : {InFront::NoGameWindow, InFront::OtherProgram}) {
        SCOPED_TRACE(in_front_name(behind));
        WindowInFront front(behind);
        ASSERT_TRUE(front.ok()) << front.failure();
        stand_in().set_pad(0, 1, a, 0, 0); // not asked: XInput is read for the game in front only
        std::uint64_t before = stand_in().calls();
        game.set_game_pad(1, {.buttons = 1u << 11, .stick_x = 0.5f}); // Menu
        EXPECT_EQ(look(), "pads: buttons 0x0010, pressed 0x0010, last device pad");
        game.set_game_pad(1, {.live = false, .buttons = 1u << 11});
        EXPECT_EQ(look(), "pads: buttons 0x0000, pressed 0x0000, last device pad");
        EXPECT_EQ(stand_in().calls(), before);
        stand_in().set_pad(0, 0, 0, 0, 0);
    }
}

// With the game's window in front Windows gives the keyboard: any key down, bound or not,
// keeps the game's records out of the buttons and counts as keyboard use.
TEST_P(Pads, WithTheGameInFrontAnyKeyKeepsTheRecordsOutAndCountsAsKeyboardUse) {
    WindowInFront front(InFront::Game);
    ASSERT_TRUE(front.ok()) << front.failure();
    game.set_game_pad(0, {.buttons = 1u << 6}); // A
    EXPECT_EQ(look(), "pads: buttons 0x1000, pressed 0x1000, last device pad");
    {
        WindowsKeyDown w('W');
        EXPECT_EQ(look(), "pads: buttons 0x0000, pressed 0x0000, last device keyboard");
    }
    EXPECT_EQ(look(), "pads: buttons 0x1000, pressed 0x1000, last device pad");
    game.set_game_pad(0, {});
    {
        WindowsKeyDown w('W');
        pads->frame(16);
    }
    EXPECT_EQ(look(), "pads: buttons 0x0000, pressed 0x0000, last device keyboard");
}

INSTANTIATE_TEST_SUITE_P(Dll, Pads,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
