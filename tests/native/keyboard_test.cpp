// The keyboard snapshot itself: a full read covers virtual keys 8 to 254, a watched read
// asks only for its keys and, once one is down, the modifiers.
#include "fake_windows.h"
#include "module_fixture.h"

#include "keys/keyboard.h"

namespace mirel::testing {
namespace {

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        module::recreate_state_for_tests();
    }
    void TearDown() override { module::recreate_state_for_tests(); }

    std::vector<int> down(const Vec<u8>* watched) {
        u8 snapshot[keys::snapshot_size];
        __builtin_memset(snapshot, 0x55, sizeof(snapshot)); // whatever was there before
        windows.reset_counts();
        keys::read_keyboard(snapshot, watched);
        std::vector<int> out;
        for (int vk = 0; vk < 256; ++vk) {
            if (snapshot[vk] == 0x80)
                out.push_back(vk);
            else
                EXPECT_EQ(snapshot[vk], 0) << vk;
        }
        return out;
    }

    FakeWindows windows;
};

TEST_F(KeyboardTest, AFullReadAsksForKeys8To254) {
    for (int vk : {0x01, 0x07, 0x08, 0x41, 0xFE, 0xFF}) windows.set_key(u8(vk), true);
    EXPECT_EQ(down(nullptr), (std::vector<int>{0x08, 0x41, 0xFE}));
    EXPECT_EQ(windows.key_state_calls(), 247u);
}

TEST_F(KeyboardTest, AWatchedReadAsksForTheModifiersOnlyOnceAWatchedKeyIsDown) {
    Vec<u8> watched;
    watched.push(0x74);          // F5
    watched.push(0xA2);          // left Ctrl, as a binding's key
    windows.set_key(0xA0, true); // left Shift: no watched key is down yet
    EXPECT_EQ(down(&watched), std::vector<int>{});
    EXPECT_EQ(windows.key_state_calls(), 2u);
    windows.set_key(0x74, true);
    EXPECT_EQ(down(&watched), (std::vector<int>{0x74, 0xA0}));
    EXPECT_EQ(windows.key_state_calls(), 2u + 8u); // left Ctrl was asked already
}

TEST_F(KeyboardTest, WithoutAGameImageTheBackgroundKeyboardIsEmpty) {
    sim::Host::set_game_base(reinterpret_cast<unsigned char*>(&MIREL_LINK), 0);
    windows.set_game_in_front(false);
    windows.set_key(0x74, true);
    EXPECT_EQ(down(nullptr), std::vector<int>{});
    EXPECT_EQ(windows.key_state_calls(), 0u);
}

} // namespace
} // namespace mirel::testing
