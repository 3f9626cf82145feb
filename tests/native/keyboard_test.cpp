// The keyboard snapshot itself: a whole read covers virtual keys 8 to 254, a read of the keys
// asks for the key table's keys and the bound codes and, once a bound key is down, the
// modifiers' left and right codes.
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

    // The keys down after a whole read (`bound` null) or a read of the keys.
    std::vector<int> down(const Vec<u8>* bound) {
        u8 snapshot[keys::snapshot_size];
        __builtin_memset(snapshot, 0x55, sizeof(snapshot)); // whatever was there before
        windows.reset_counts();
        if (bound)
            keys::read_keyboard_keys(snapshot, *bound);
        else
            keys::read_whole_keyboard(snapshot);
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

TEST_F(KeyboardTest, AReadOfTheKeysSeesEveryTableKeyAndTheSidesOnceABoundKeyIsDown) {
    Vec<u8> bound;
    bound.push(0x74); // F5
    bound.push(0xA2); // left Ctrl, as a binding on Ctrl watches it
    constexpr u64 table = key_count, asked = table + 1;
    struct Case {
        std::vector<int> held;
        std::vector<int> seen;
        u64 calls;
    };
    const Case cases[] = {
        {{}, {}, asked},
        {{'W'}, {'W'}, asked},       // unbound, but a key of the table
        {{0xA0}, {}, asked},         // left Shift: no bound key down, not asked
        {{0xBA, 0xDE}, {}, asked},   // ';' and '\'', outside the table
        {{0xA2}, {0xA2}, asked + 5}, // the bound left Ctrl: the other sides asked
        {{0x74, 0xA0}, {0x74, 0xA0}, asked + 5},
        {{0x74, 0x10, 'W'}, {0x10, 0x57, 0x74}, asked + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.held));
        windows.release_all_keys();
        for (int vk : c.held) windows.set_key(u8(vk), true);
        EXPECT_EQ(down(&bound), c.seen);
        EXPECT_EQ(windows.key_state_calls(), c.calls);
    }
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
