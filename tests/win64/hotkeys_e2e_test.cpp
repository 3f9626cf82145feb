// Hotkeys and queued actions on the real DLL: a key the game's table holds fires the mod's
// action, and whatever another thread asks for runs on the home thread's next tick.
#include "e2e_fixture.h"
#include "game/image.h"
#include "windows_in_front.h"

#include <atomic>
#include <thread>

namespace e2e {
namespace {

constexpr std::uint8_t vk_f7 = 0x76;
constexpr std::int32_t queued = 0;

class Hotkeys : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        keys = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-keys"));
        keys->connect();
        keys->set_game_base(game.base());
        host().set_time_ms(10000);
        keys->input_call(); // start-up, on this thread
    }
    void TearDown() override {
        if (keys) {
            EXPECT_EQ(keys->unload(), 0);
        }
    }
    int hops() const {
        int n = 0;
        for (const auto& line : log_messages()) n += line.rfind("keys: hop at ", 0) == 0;
        return n;
    }

    sim::game::GameImage game;
    std::unique_ptr<sim::ModCopy> keys;
};

TEST_P(Hotkeys, AKeyInTheGamesTableFiresItsActionOncePerPress) {
    WindowInFront front(InFront::NoGameWindow);
    ASSERT_TRUE(front.ok()) << front.failure();
    EXPECT_TRUE(contains(log_messages(), "action `hop` on F7"));
    keys->frame(16);
    EXPECT_EQ(hops(), 0);
    game.set_game_key(vk_f7, true);
    game.switch_key_table();
    keys->frame(16);
    keys->frame(16);
    EXPECT_EQ(hops(), 1);
    EXPECT_TRUE(contains(log_messages(), "keys: hop at 10032 ms"));
    game.set_game_key(vk_f7, false);
    keys->frame(100);
    game.set_game_key(vk_f7, true);
    keys->frame(100);
    EXPECT_EQ(hops(), 2);
}

TEST_P(Hotkeys, WhatAnotherThreadQueuesOrSeesRunsOnTheHomeThread) {
    WindowInFront front(InFront::NoGameWindow);
    ASSERT_TRUE(front.ok()) << front.failure();
    std::thread([&] { EXPECT_EQ(keys->queue_action("hop"), queued); }).join();
    EXPECT_EQ(hops(), 0);
    keys->frame(16);
    EXPECT_EQ(hops(), 1);

    // The press is read by a tick on another thread while this one still calls.
    game.set_game_key(vk_f7, true);
    std::thread([&] { keys->frame(16); }).join();
    EXPECT_EQ(hops(), 1);
    EXPECT_TRUE(contains(log_messages(), "presses seen there are queued for the home thread"));
    keys->frame(16);
    EXPECT_EQ(hops(), 2);
}

// In front, the keyboard is Windows' own: the game's table, which the game may not have
// refreshed while it had no focus, does not count.
TEST_P(Hotkeys, WithTheGameInFrontAKeyIsReadFromWindowsAndNotFromTheGamesTable) {
    WindowInFront front(InFront::Game);
    ASSERT_TRUE(front.ok()) << front.failure();
    game.set_game_key(vk_f7, true);
    keys->frame(16);
    keys->frame(16);
    EXPECT_EQ(hops(), 0);
    game.set_game_key(vk_f7, false);
    {
        WindowsKeyDown f7(vk_f7);
        keys->frame(16);
        keys->frame(16);
        EXPECT_EQ(hops(), 1);
    }
    keys->frame(16);
    EXPECT_EQ(hops(), 1);
}

// Behind, Windows reports keys meant for whatever is in front; only the game's table counts.
TEST_P(Hotkeys, WithTheGameNotInFrontAKeyIsReadFromTheGamesTableAndNotFromWindows) {
    int expected = 0;
    for (InFront behind : {InFront::NoGameWindow, InFront::OtherProgram}) {
        SCOPED_TRACE(in_front_name(behind));
        WindowInFront front(behind);
        ASSERT_TRUE(front.ok()) << front.failure();
        {
            WindowsKeyDown f7(vk_f7);
            keys->frame(16);
            keys->frame(16);
            EXPECT_EQ(hops(), expected);
        }
        game.set_game_key(vk_f7, true);
        keys->frame(100); // past the bounce time of the last release
        EXPECT_EQ(hops(), ++expected);
        game.set_game_key(vk_f7, false);
        keys->frame(16);
    }
}

INSTANTIATE_TEST_SUITE_P(Dll, Hotkeys,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
