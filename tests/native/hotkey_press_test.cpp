// Key presses becoming actions: one press per hold, the 50 ms bounce, exact modifiers, shared
// keys, menus that toggle and hold ordinary actions back, and where the keyboard is read from.
#include "action_test_mod.h"
#include "test_menu.h"

#include "game/image.h"
#include "keys/names.h"

namespace mirel::testing {
namespace {

// The menus these tests add only need to exist.
MenuScript menu_script;

constexpr std::uint8_t vk_f5 = 0x74, vk_f6 = 0x75, vk_f10 = 0x79;
constexpr std::uint8_t vk_left_ctrl = 0xA2, vk_right_shift = 0xA1;

constexpr Hotkey key(KeyId id, bool ctrl = false, bool shift = false) {
    return Hotkey{ctrl, shift, false, id};
}
const KeyId f5 = keys::function_key(5), f6 = keys::function_key(6);

class HotkeyPressTest : public ActionTest {
  protected:
    void TearDown() override {
        game.reset();
        ActionTest::TearDown();
    }
    void attach_game() {
        game = std::make_unique<sim::game::GameImage>();
        mod.set_game_base(game->base());
    }
    std::unique_ptr<sim::game::GameImage> game;
};

TEST_F(HotkeyPressTest, AHeldKeyFiresOnceAndAPressWithin50msOfTheReleaseIsABounce) {
    set_up_with([](ModDefinition& def) { def.add_action("a", {key(f5)}, recorder("a")); });
    mod.input_call();
    struct Step {
        std::uint64_t ms; // since the previous tick
        bool down;
        int runs_after;
    };
    const Step steps[] = {
        {16, true, 1},  {16, true, 1},  {16, true, 1}, // held
        {16, false, 1}, {49, true, 1},                 // 49 ms after the release
        {16, true, 1},  {16, false, 1}, {50, true, 2}, // 50 ms after it: a new press
    };
    for (const Step& step : steps) {
        if (step.down)
            frame_with_keys({vk_f5}, step.ms);
        else
            frame_with_keys({}, step.ms);
        EXPECT_EQ(runs().size(), std::size_t(step.runs_after)) << "at " << host().time_ms();
    }
}

TEST_F(HotkeyPressTest, ModifiersMustMatchExactly) {
    set_up_with([](ModDefinition& def) {
        def.add_action("plain", {key(f5)}, recorder("plain"));
        def.add_action("ctrl", {key(f5, true)}, recorder("ctrl"));
        def.add_action("ctrl_shift", {key(f6, true, true)}, recorder("ctrl_shift"));
    });
    mod.input_call();
    struct Case {
        std::vector<std::uint8_t> keys;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        {{vk_left_ctrl, vk_f5}, {"ctrl"}},
        {{vk_f5}, {"plain"}},
        {{vk_right_shift, vk_f5}, {}}, // an extra modifier
        {{vk_left_ctrl, vk_f6}, {}},   // a missing one
        {{vk_left_ctrl, vk_right_shift, vk_f6}, {"ctrl_shift"}},
    };
    for (const Case& c : cases) {
        runs().clear();
        frame_with_keys({}, 100);
        windows.release_all_keys();
        for (std::uint8_t vk : c.keys) windows.set_key(vk, true);
        mod.frame(16);
        EXPECT_EQ(runs(), c.runs) << int(c.keys.back());
    }
}

TEST_F(HotkeyPressTest, TwoActionsOnOneKeyBothFireInRegistrationOrder) {
    set_up_with([](ModDefinition& def) {
        def.add_action("first", {key(f5)}, recorder("first"));
        def.add_action("second", {key(f6), key(f5)}, recorder("second"));
    });
    mod.input_call();
    frame_with_keys({vk_f5});
    frame_with_keys({vk_f5});
    EXPECT_EQ(runs(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(HotkeyPressTest, AnOpenMenuHoldsOrdinaryActionsBackAndItsKeyClosesIt) {
    attach_game(); // a menu stays open only where it can be shown
    set_up_with([](ModDefinition& def) {
        def.add_action("a", {key(f5)}, recorder("a"));
        EXPECT_TRUE(def.add_menu(scripted_menu(menu_script)));
    });
    mod.input_call();
    auto tap = [&](std::uint8_t vk) {
        frame_with_keys({vk}, 100);
        frame_with_keys({}, 100);
    };
    tap(vk_f5);
    EXPECT_EQ(runs().size(), 1u);
    tap(vk_f10); // opens
    tap(vk_f5);
    EXPECT_EQ(mod.queue_action("a"), module::queued);
    mod.frame();
    EXPECT_EQ(runs().size(), 1u);
    tap(vk_f10); // closes
    tap(vk_f5);
    EXPECT_EQ(runs().size(), 2u);
    // Queuing the menu's action toggles it as its key does.
    EXPECT_EQ(mod.queue_action("menu"), module::queued);
    mod.frame();
    tap(vk_f5);
    EXPECT_EQ(runs().size(), 2u);
}

TEST_F(HotkeyPressTest, InTheBackgroundTheKeysComeFromTheGamesCurrentTable) {
    attach_game();
    set_up_with([](ModDefinition& def) {
        def.add_action("a", {key(f5)}, recorder("a"));
        def.add_action("b", {key(f6)}, recorder("b"));
    });
    windows.set_game_in_front(false);
    windows.set_key(vk_f6, true); // Windows would say F6: it is not asked
    mod.input_call();
    windows.reset_counts();
    // The game's index counts up; its low bit names the table.
    for (std::uint32_t index : {0u, 1u, 2u, 3u}) {
        runs().clear();
        game->key_table_index() = index;
        game->set_game_key(vk_f5, true);
        mod.frame(100);
        EXPECT_EQ(runs(), std::vector<std::string>{"a"}) << index;
        // The other table still says F5 is up: the next tick reads this one again.
        game->set_game_key(vk_f5, false);
        mod.frame(100);
    }
    EXPECT_EQ(windows.key_state_calls(), 0u);
}

TEST_F(HotkeyPressTest, OnAnotherBuildTheGamesTableIsNotRead) {
    attach_game();
    mod.set_build_stamp(0x0BADF00D);
    set_up_with([](ModDefinition& def) { def.add_action("a", {key(f5)}, recorder("a")); });
    windows.set_game_in_front(false);
    mod.input_call();
    game->set_game_key(vk_f5, true);
    mod.frame();
    EXPECT_TRUE(runs().empty());
}

// An idle tick asks Windows for the key table's keys, which the device used last needs in a
// mod with or without bindings; the modifiers' left and right codes only once a bound key is
// down.
TEST_F(HotkeyPressTest, AnIdleTickAsksForTheTableKeysAndTheModifierSidesOnceABoundKeyIsDown) {
    set_up_with([](ModDefinition& def) {
        def.add_action("a", {key(f5)}, recorder("a"));
        def.add_action("b", {key(f6, true, true), key(f5, true)}, recorder("b"));
        def.add_action("unbound", recorder("unbound"));
    });
    mod.input_call();
    windows.reset_counts();
    frame_with_keys({});
    EXPECT_EQ(windows.key_state_calls(), key_count);
    windows.reset_counts();
    frame_with_keys({vk_left_ctrl, vk_f5});
    EXPECT_EQ(windows.key_state_calls(), key_count + 6);
    EXPECT_EQ(runs(), std::vector<std::string>{"b"});
}

TEST_F(HotkeyPressTest, WithoutBindingsTheTableKeysAreStillAsked) {
    set_up_with([](ModDefinition& def) { def.add_action("a", recorder("a")); });
    mod.input_call();
    windows.reset_counts();
    frame_with_keys({vk_f5});
    EXPECT_EQ(windows.key_state_calls(), key_count);
    EXPECT_TRUE(runs().empty());
}

} // namespace
} // namespace mirel::testing
