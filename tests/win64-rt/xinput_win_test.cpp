// XInputGetState found in a real process: the stand-in xinput1_4.dll beside this program,
// loaded by the module itself through LoadLibraryW when nothing has loaded it yet, then found
// among the loaded modules.
#include "rt_fixture.h"
#include "runtime/module_state.h"
#include "win32/xinput.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using namespace mirel;

TEST(RealXInput, TheModuleLoadsTheFirstControllerModuleItCanAndThenFindsItLoaded) {
    rt_test::connect_link();
    ASSERT_EQ(GetModuleHandleA("xinput1_4.dll"), nullptr) << "loaded before the test";
    win32::XInputGetState found = win32::xinput_get_state();
    ASSERT_NE(found, nullptr);
    HMODULE stand_in = GetModuleHandleA("xinput1_4.dll");
    ASSERT_NE(stand_in, nullptr);
    auto set_pad = reinterpret_cast<void (*)(u32, int, u16, std::int16_t, std::int16_t)>(
        reinterpret_cast<void*>(GetProcAddress(stand_in, "stand_in_set_pad")));
    ASSERT_NE(set_pad, nullptr) << "Wine's own xinput1_4.dll was loaded, not the stand-in";
    EXPECT_EQ(reinterpret_cast<void*>(found),
              reinterpret_cast<void*>(GetProcAddress(stand_in, "XInputGetState")));

    set_pad(1, 1, 0x1000, -5, 7);
    win32::XInputState state = {};
    ASSERT_EQ(found(1, &state), 0u);
    EXPECT_EQ(state.gamepad.buttons, 0x1000);
    EXPECT_EQ(state.gamepad.thumb_lx, -5);
    EXPECT_EQ(state.gamepad.thumb_ly, 7);
    EXPECT_NE(found(0, &state), 0u);

    // A fresh copy finds the module already loaded.
    module::recreate_state_for_tests();
    rt_test::connect_link();
    EXPECT_EQ(win32::xinput_get_state(), found);
    module::recreate_state_for_tests();
}

} // namespace
