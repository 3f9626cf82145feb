// Controllers: XInput found once and its four pads merged, the game's own controller records,
// the merge the menus use, the device used last and the input-source line.
#include "action_test_mod.h"
#include "fake_windows.h"
#include "fake_xinput.h"
#include "game_fixture.h"
#include "module_fixture.h"

#include "pad/reading.h"
#include "win32/xinput.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace mirel::testing {
namespace {

constexpr u16 a = 0x1000, b = 0x2000, x_button = 0x4000, dpad_up = 0x0001, dpad_down = 0x0002,
              dpad_left = 0x0004, dpad_right = 0x0008, lb = 0x0100, menu = 0x0010;

class XInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        module::recreate_state_for_tests();
        windows.process().add("xinput1_4.dll", xinput.base());
    }
    void TearDown() override { module::recreate_state_for_tests(); }

    FakeWindows windows;
    FakeXInput xinput;
};

TEST_F(XInputTest, ButtonsOfEveryPadCountAndTheLargerDeflectionWinsPerAxis) {
    xinput.connect(0, {.buttons = a, .left_trigger = 10, .thumb_x = -20000, .thumb_y = 100});
    xinput.connect(2, {.buttons = b, .right_trigger = 200, .thumb_x = 15000, .thumb_y = -30000});
    pad::XInputSlots slots;
    pad::PadState state = pad::read_xinput(slots, 0);
    EXPECT_TRUE(state.present);
    EXPECT_EQ(state.buttons, a | b);
    EXPECT_EQ(state.thumb_x, -20000);
    EXPECT_EQ(state.thumb_y, -30000);
    EXPECT_EQ(state.left_trigger, 10);
    EXPECT_EQ(state.right_trigger, 200);
    EXPECT_EQ(xinput.calls(), 4u);
}

TEST_F(XInputTest, NoPadConnectedIsNotPresentAndABackgroundWindowAsksNothing) {
    pad::XInputSlots slots;
    EXPECT_FALSE(pad::read_xinput(slots, 0).present);
    xinput.connect(1, {.buttons = a});
    windows.set_game_in_front(false);
    xinput.reset_counts();
    pad::PadState state = pad::read_xinput(slots, 5000);
    EXPECT_FALSE(state.present);
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(xinput.calls(), 0u);
}

// Connected slots every tick; a slot that answered "not connected" again a second later, so
// that a pad plugged in, or one unplugged and plugged in again, works within that second.
TEST_F(XInputTest, AnEmptySlotIsAskedAgainASecondLaterAConnectedOneEveryTick) {
    struct Step {
        u64 now;
        int plug = -1; // a pad with `with` plugged in there before the read
        u16 with = 0;
        int unplug = -1; // that slot's pad pulled out before the read
        u16 buttons;
        std::vector<u64> asked; // calls per slot
    };
    const Step steps[] = {
        {.now = 0, .buttons = a, .asked = {1, 1, 1, 1}},
        {.now = 16, .buttons = a, .asked = {0, 1, 0, 0}},
        {.now = 500, .plug = 3, .with = b, .buttons = a, .asked = {0, 1, 0, 0}},
        {.now = 999, .buttons = a, .asked = {0, 1, 0, 0}},
        {.now = 1000, .buttons = a | b, .asked = {1, 1, 1, 1}},
        {.now = 1016, .unplug = 1, .buttons = b, .asked = {0, 1, 0, 1}},
        {.now = 1032, .plug = 1, .with = x_button, .buttons = b, .asked = {0, 0, 0, 1}},
        {.now = 2000, .buttons = b, .asked = {1, 0, 1, 1}},
        {.now = 2016, .buttons = b | x_button, .asked = {0, 1, 0, 1}},
    };
    xinput.connect(1, {.buttons = a});
    pad::XInputSlots slots;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        if (step.plug >= 0) xinput.connect(u32(step.plug), {.buttons = step.with});
        if (step.unplug >= 0) xinput.disconnect(u32(step.unplug));
        xinput.reset_counts();
        pad::PadState state = pad::read_xinput(slots, step.now);
        EXPECT_EQ(state.buttons, step.buttons);
        EXPECT_EQ(state.present, step.buttons != 0);
        std::vector<u64> asked;
        for (u32 user = 0; user < 4; ++user) asked.push_back(xinput.calls(user));
        EXPECT_EQ(asked, step.asked);
    }
}

// Only "not connected" waits: another failure may be a connected pad's, asked again at once.
TEST_F(XInputTest, AnotherFailureIsAskedAgainOnTheNextTick) {
    constexpr u32 gen_failure = 31;
    xinput.fail(2, gen_failure);
    pad::XInputSlots slots;
    EXPECT_FALSE(pad::read_xinput(slots, 0).present);
    xinput.reset_counts();
    xinput.connect(2, {.buttons = a});
    EXPECT_EQ(pad::read_xinput(slots, 16).buttons, a);
    EXPECT_EQ(xinput.calls(2), 1u);
    EXPECT_EQ(xinput.calls(), 1u);
}

// Where XInputGetState comes from: a module the game loaded, else one loaded in order.
TEST(XInputResolution, LoadedModulesFirstThenLoadLibraryInOrderAndAMissIsFinal) {
    struct Case {
        const char* loaded;      // a module already loaded, or null
        const char16_t* offered; // what LoadLibraryW can load, or null
        bool found;
        std::vector<std::u16string> asked;
    };
    const Case cases[] = {
        {"xinput1_3.dll", u"xinput1_4.dll", true, {}},
        {"XINPUT9_1_0.DLL", nullptr, true, {}},
        {nullptr, u"xinput9_1_0.dll", true, {u"xinput1_4.dll", u"xinput9_1_0.dll"}},
        {nullptr, u"xinput1_3.dll", true, {u"xinput1_4.dll", u"xinput9_1_0.dll", u"xinput1_3.dll"}},
        {nullptr, nullptr, false, {u"xinput1_4.dll", u"xinput9_1_0.dll", u"xinput1_3.dll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loaded ? c.loaded : "nothing loaded");
        use_host_services();
        module::recreate_state_for_tests();
        FakeWindows windows;
        FakeXInput xinput;
        xinput.connect(0, {.buttons = a});
        if (c.loaded) windows.process().add(c.loaded, xinput.base());
        if (c.offered) windows.offer_library(c.offered, xinput.base());
        pad::XInputSlots slots;
        for (u64 now : {0, 16}) {
            pad::PadState state = pad::read_xinput(slots, now);
            EXPECT_EQ(state.present, c.found);
            EXPECT_EQ(state.buttons, c.found ? a : 0);
        }
        EXPECT_EQ(windows.libraries_asked(), c.asked);
    }
    module::recreate_state_for_tests();
}

// Threads that ask at once: one resolves (and loads the module once), the others wait for its
// answer. Run under ThreadSanitizer too, where a second resolver would race on the fake's list.
TEST(XInputResolution, ThreadsAskingAtOnceGetOneAnswer) {
    use_host_services();
    module::recreate_state_for_tests();
    FakeWindows windows;
    FakeXInput xinput;
    windows.offer_library(u"xinput1_3.dll", xinput.base());
    windows.set_library_load_ms(5);
    constexpr int threads = 8;
    win32::XInputGetState seen[threads] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&seen, &ready, i] {
            ready.fetch_add(1);
            while (ready.load() < threads) std::this_thread::yield();
            seen[i] = win32::xinput_get_state();
        });
    for (auto& thread : running) thread.join();
    for (int i = 0; i < threads; ++i) {
        EXPECT_NE(seen[i], nullptr) << i;
        EXPECT_EQ(seen[i], seen[0]) << i;
    }
    EXPECT_EQ(
        windows.libraries_asked(),
        (std::vector<std::u16string>{u"xinput1_4.dll", u"xinput9_1_0.dll", u"xinput1_3.dll"}));
    module::recreate_state_for_tests();
}

class GamePadTest : public GameTest {
  protected:
    using Pad = sim::game::GameImage::GamePad;
    static std::uint32_t bit(std::uint32_t n) { return 1u << n; }
};

TEST_F(GamePadTest, RecordsThatCountAreMergedWithTheirBitsAndClampedSticks) {
    sim::game::GameImage& game = attach();
    publish(game.game_table());
    game.set_game_pad(0, Pad{.buttons = bit(6) | bit(12), .stick_x = 0.5f, .stick_y = 1.0f});
    game.set_game_pad(1, Pad{.live = false, .buttons = bit(4), .stick_x = 1.0f});
    game.set_game_pad(2, Pad{.in_use = false, .buttons = bit(5), .stick_y = -1.0f});
    game.set_game_pad(3, Pad{.buttons = bit(15),
                             .stick_x = std::numeric_limits<float>::quiet_NaN(),
                             .stick_y = -0.25f});
    pad::PadState state = pad::read_game_pads();
    EXPECT_TRUE(state.present);
    EXPECT_EQ(state.buttons, a | dpad_up | dpad_left);
    EXPECT_EQ(state.thumb_x, 16383);
    EXPECT_EQ(state.thumb_y, -32767); // up is negative in the game's record
}

TEST_F(GamePadTest, ButtonBitsAndStickValues) {
    sim::game::GameImage& game = attach();
    publish(game.game_table());
    const struct {
        std::uint32_t word;
        u16 buttons;
    } bits[] = {
        {bit(0) | bit(1) | bit(16) | bit(31), 0}, // not buttons
        {bit(2), lb},
        {bit(7), x_button},
        {bit(11), menu},
        {bit(13), dpad_right},
        {bit(14), dpad_down},
    };
    for (const auto& row : bits) {
        game.set_game_pad(0, Pad{.buttons = row.word});
        EXPECT_EQ(pad::read_game_pads().buttons, row.buttons) << std::hex << row.word;
    }
    const struct {
        float x;
        std::int16_t thumb_x;
    } sticks[] = {
        {1.0f, 32767},
        {-1.0f, -32767},
        {7.5f, 32767},
        {-7.5f, -32767},
        {std::numeric_limits<float>::infinity(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& row : sticks) {
        game.set_game_pad(0, Pad{.stick_x = row.x, .stick_y = row.x});
        pad::PadState state = pad::read_game_pads();
        EXPECT_EQ(state.thumb_x, row.thumb_x) << row.x;
        EXPECT_EQ(state.thumb_y, std::int16_t(-row.thumb_x)) << row.x;
    }
}

TEST_F(GamePadTest, NothingWithoutAGameTableOrOnAnotherBuild) {
    sim::game::GameImage& game = attach();
    game.set_game_pad(0, Pad{.buttons = bit(6)});
    EXPECT_FALSE(pad::read_game_pads().present);
    publish(game.game_table());
    EXPECT_TRUE(pad::read_game_pads().present);
    sim::Host::set_build_stamp(link_bytes(), measured_build_stamp + 1);
    EXPECT_FALSE(pad::read_game_pads().present);
}

pad::PadState present(u16 buttons, std::int16_t x = 0) {
    pad::PadState state;
    state.buttons = buttons;
    state.thumb_x = x;
    state.present = true;
    return state;
}

TEST(PadMerge, OtherSourcesJoinOnlyWhileNoKeyIsDown) {
    pad::InputReading reading;
    reading.xinput = present(a, 100);
    reading.game_input = present(b, -9000);
    reading.game = present(dpad_down);
    pad::PadState idle = pad::merged(reading);
    EXPECT_EQ(idle.buttons, a | b | dpad_down);
    EXPECT_EQ(idle.thumb_x, -9000);
    reading.keyboard_busy = true;
    pad::PadState busy = pad::merged(reading);
    EXPECT_EQ(busy.buttons, a);
    EXPECT_EQ(busy.thumb_x, 100);
    // An absent source adds nothing even if it holds stale values.
    reading.keyboard_busy = false;
    reading.game.present = false;
    EXPECT_EQ(pad::merged(reading).buttons, a | b);
}

TEST(PadSourcesLine, EachSourceAsItsMaskOrWhyItHasNone) {
    pad::InputReading reading;
    String line;
    pad::append_sources_line(line, reading);
    EXPECT_EQ(line.view(),
              Str("pad sources: xinput/bus none, gameinput untried, game pad none, keyboard idle"));
    reading.xinput = present(a);
    reading.game_input_status = pad::GameInputStatus::NoReading;
    reading.game = present(0);
    reading.keyboard_busy = true;
    line = String();
    pad::append_sources_line(line, reading);
    EXPECT_EQ(line.view(), Str("pad sources: xinput/bus 0x1000, gameinput no reading, game pad "
                               "0x0000, keyboard busy"));
    reading.game_input = present(dpad_up | b);
    reading.game_input_status = pad::GameInputStatus::Reading;
    line = String();
    pad::append_sources_line(line, reading);
    EXPECT_EQ(line.view(), Str("pad sources: xinput/bus 0x1000, gameinput 0x2001, game pad "
                               "0x0000, keyboard busy"));
}

TEST_F(XInputTest, TheLastDeviceIsThePadOnceItBecomesActiveAndTheKeyboardOnceAKeyGoesDown) {
    pad::PadReader reader;
    u8 keyboard[256] = {};
    struct Step {
        FakePad pad;
        bool f5_down;
        bool pad_last;
        u16 newly;
    };
    const Step steps[] = {
        {{.thumb_x = 12000}, false, false, 0},
        {{.thumb_x = 12001}, false, true, 0},
        {{.thumb_y = -12001}, true, false, 0}, // a key goes down while the pad stays active
        {{.buttons = a}, true, false, a},      // neither changes: both were active already
        {{}, false, false, 0},
        {{.left_trigger = 40}, false, false, 0},
        {{.left_trigger = 41}, false, true, 0},
        {{.buttons = a | b}, true, false, a | b},
        {{.buttons = a | b}, false, false, 0},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        xinput.connect(0, step.pad);
        keyboard[0x74] = step.f5_down ? 0x80 : 0;
        pad::InputReading reading = reader.read_sources(0);
        reader.take_keyboard(reading, keyboard);
        EXPECT_EQ(reading.keyboard_busy, step.f5_down);
        EXPECT_EQ(reader.last_device_is_pad(), step.pad_last);
        EXPECT_EQ(reader.newly_pressed(), step.newly);
    }
}

// Only a key's down bit counts, and codes 0 and 255 are no keys, wherever a code falls among
// the eight-key words the keyboard is tested in.
TEST_F(XInputTest, TheKeyboardIsBusyWhileAKeyFrom1To254IsDown) {
    struct Case {
        usize code;
        u8 state;
        bool busy;
    };
    const Case cases[] = {
        {0, 0x80, false},    {255, 0x80, false}, {1, 0x80, true},   {7, 0x80, true},
        {8, 0x80, true},     {247, 0x80, true},  {248, 0x80, true}, {254, 0x80, true},
        {0x74, 0x7F, false}, {0x74, 0x81, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " state " << int(c.state));
        u8 keyboard[256] = {};
        keyboard[c.code] = c.state;
        EXPECT_EQ(pad::any_key_down(keyboard), c.busy);
    }
}

// What a handler read from its context.
struct Seen {
    u16 buttons = 0;
    bool pad_last = false;
};

// The runtime's reading reaches a mod's handler.
class PadRuntimeTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        windows.process().add("xinput1_4.dll", xinput.base());
    }
    void TearDown() override {
        ActionTest::TearDown();
        mod.set_game_base(0);
    }

    // A fresh start of a mod whose `look` records what it sees, with `other` on F5 when
    // `bound` (else the mod binds no key at all).
    void start(bool bound) {
        module::recreate_state_for_tests(mod_under_test());
        mod.connect();
        set_up_with([bound](ModDefinition& def) {
            def.add_action("look", [](ModContext& ctx) -> Status {
                seen = {ctx.input().pad_buttons(), ctx.input().last_device_is_pad()};
                return {};
            });
            if (bound) def.add_action("other", {keys::F5}, recorder("f5"));
        });
        mod.input_call();
    }
    // The game's controller records, read with the game table of the measured build.
    void attach_game() {
        game = std::make_unique<sim::game::GameImage>();
        mod.set_game_base(game->base());
        table = game->game_table();
        mod.publish_game_table(&table);
    }

    // What `look` saw on a tick with `keys` down; run from the queue, so no key of its own.
    Seen look(std::initializer_list<std::uint8_t> keys = {}) {
        seen = {0xFFFF, false};
        EXPECT_EQ(mod.queue_action("look"), module::queued);
        frame_with_keys(keys);
        return seen;
    }

    static inline Seen seen;
    FakeXInput xinput;
    std::unique_ptr<sim::game::GameImage> game;
    sim::game::GameTableData table;
};

TEST_F(PadRuntimeTest, AHandlerSeesThisTicksButtonsAndTheDeviceUsedLast) {
    static u16 seen;
    static bool pad_last;
    set_up_with([](ModDefinition& def) {
        def.add_action("look", {keys::F5}, [](ModContext& ctx) -> Status {
            seen = ctx.input().pad_buttons();
            pad_last = ctx.input().last_device_is_pad();
            return {};
        });
    });
    seen = 0;
    pad_last = true;
    mod.input_call();
    xinput.connect(3, {.buttons = dpad_up});
    mod.frame(16);
    frame_with_keys({0x74});
    EXPECT_EQ(seen, dpad_up);
    EXPECT_FALSE(pad_last);
    EXPECT_GT(xinput.calls(), 0u);
}

// Any key of the key table counts as keyboard use, bound or not, and in a mod that binds no
// key too; a key outside the table does not.
TEST_F(PadRuntimeTest, AnyTableKeyMakesTheKeyboardTheDeviceUsedLast) {
    struct Case {
        bool bound;
        std::uint8_t key;
        bool pad_last;
    };
    const Case cases[] = {
        {true, 'W', false}, {false, 'W', false}, {true, 0x74, false}, {false, 0x25, false}, // Left
        {true, 0xBA, true}, // ';': not a key of the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.key) << (c.bound ? " bound" : ""));
        start(c.bound);
        xinput.connect(0, {.buttons = a});
        mod.frame(1000);
        EXPECT_TRUE(look().pad_last);
        xinput.connect(0, {});
        frame_with_keys({c.key});
        frame_with_keys({});
        EXPECT_EQ(look().pad_last, c.pad_last);
    }
}

// The game's controller records join the merge only while no key at all is down: then the
// tick asks Windows for every key, otherwise for the key table's only.
TEST_F(PadRuntimeTest, TheGamesRecordsCountOnlyWhileNoKeyAtAllIsDown) {
    constexpr std::uint32_t record_a = 1u << 6;
    constexpr u64 whole = 247, table = key_count;
    struct Case {
        bool record;
        std::initializer_list<std::uint8_t> keys;
        u16 buttons;
        u64 asked;
    };
    const Case cases[] = {
        {true, {}, a, whole},     {true, {'W'}, 0, whole},
        {true, {0x74}, 0, whole}, {true, {0xBA}, 0, whole}, // a key no binding and no table names
        {false, {}, 0, table},    {false, {0xBA}, 0, table},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.record ? "record" : "no record") << " with " << c.keys.size()
                     << " key(s) " << (c.keys.size() ? int(*c.keys.begin()) : 0));
        start(true);
        attach_game();
        game->set_game_pad(0, {.live = c.record, .buttons = record_a});
        windows.reset_counts();
        EXPECT_EQ(look(c.keys).buttons, c.buttons);
        EXPECT_EQ(windows.key_state_calls(), c.asked);
    }
}

} // namespace
} // namespace mirel::testing
