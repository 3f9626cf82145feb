// GameInputCreate found in a real process without the game's import: the module loads
// GameInput.dll itself (here the stand-in beside this program) when nothing has loaded it yet,
// and a fresh copy then finds it among the loaded modules.
#include "pad/game_input.h"
#include "rt_fixture.h"
#include "runtime/module_state.h"
#include "windows/game_input_pads.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using namespace mirel;
namespace gi = sim::game_input;

TEST(RealGameInput, TheModuleLoadsGameInputDllAndThenFindsItLoaded) {
    rt_test::connect_link();
    ASSERT_EQ(GetModuleHandleA("gameinput.dll"), nullptr) << "loaded before the test";
    pad::PadState state;
    EXPECT_EQ(pad::read_game_input(state), pad::GameInputStatus::NoReading);
    HMODULE stand_in = GetModuleHandleA("gameinput.dll");
    ASSERT_NE(stand_in, nullptr);
    auto set_gamepad = reinterpret_cast<void (*)(const gi::Gamepad*)>(
        reinterpret_cast<void*>(GetProcAddress(stand_in, "stand_in_set_gamepad")));
    auto counts = reinterpret_cast<void (*)(gi::Counts*)>(
        reinterpret_cast<void*>(GetProcAddress(stand_in, "stand_in_counts")));
    ASSERT_NE(set_gamepad, nullptr) << "another gameinput.dll was loaded, not the stand-in";
    ASSERT_NE(counts, nullptr);

    gi::Gamepad pad = {};
    pad.buttons = gi::button::a | gi::button::dpad_up;
    pad.left_y = 1.0f;
    set_gamepad(&pad);
    EXPECT_EQ(pad::read_game_input(state), pad::GameInputStatus::Reading);
    EXPECT_EQ(state.buttons, 0x1001);
    EXPECT_EQ(state.thumb_y, 32767);
    pad::release_game_input();
    gi::Counts after = {};
    counts(&after);
    EXPECT_EQ(after.creates, 1u);
    EXPECT_EQ(after.live_objects, 0);
    EXPECT_EQ(after.live_readings, 0);
    EXPECT_EQ(after.wrong_calls, 0u);

    // A fresh copy finds the module already loaded.
    rt_test::connect_link();
    EXPECT_EQ(pad::read_game_input(state), pad::GameInputStatus::Reading);
    pad::release_game_input();
    counts(&after);
    EXPECT_EQ(after.creates, 2u);
    EXPECT_EQ(after.live_objects, 0);
    set_gamepad(nullptr);
    module::recreate_state_for_tests();
}

} // namespace
