// GameInput's gamepads: the create function taken from the game's import or GameInput.dll,
// the object asked for its interface once, each reading converted and given back, the
// object given back at unload; the status in the "menu opened" line; a GameInput pad moving
// a menu only while no key is down.
#include "game_fixture.h"
#include "menu_fixture.h"

#include "pad/game_input.h"
#include "pad/reading.h"
#include "windows/game_input_pads.h"

#include <atomic>
#include <limits>
#include <thread>

namespace mirel::testing {
namespace {

namespace gi = sim::game_input;

const void* stand_in_create() {
    return reinterpret_cast<const void*>(&gi::sim_game_input_create);
}

gi::Gamepad pad_with(std::uint32_t buttons) {
    gi::Gamepad pad = {};
    pad.buttons = buttons;
    return pad;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Every object and reading made since `before` was given back, and no slot was called that a
// gamepad reader has no business with.
void expect_nothing_left_since(const gi::Counts& before) {
    gi::Counts after = gi::counts();
    EXPECT_EQ(after.live_objects, before.live_objects);
    EXPECT_EQ(after.live_readings, before.live_readings);
    EXPECT_EQ(after.wrong_calls, 0u);
}

// The source on its own, behind the stand-in game's import.
class GameInputSourceTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        gi::reset();
        before = gi::counts();
        attach().bind_game_input(stand_in_create());
    }
    void TearDown() override {
        pad::release_game_input();
        expect_nothing_left_since(before);
        gi::reset();
        GameTest::TearDown();
    }
    pad::PadState read(pad::GameInputStatus expected = pad::GameInputStatus::Reading) {
        pad::PadState state;
        EXPECT_EQ(pad::read_game_input(state), expected);
        return state;
    }
    gi::Counts before = {};
};

TEST_F(GameInputSourceTest, EachButtonBecomesItsXInputBit) {
    const struct {
        std::uint32_t gameinput;
        u16 xinput;
    } rows[] = {
        {gi::button::menu, 0x0010},
        {gi::button::view, 0x0020},
        {gi::button::a, 0x1000},
        {gi::button::b, 0x2000},
        {gi::button::x, 0x4000},
        {gi::button::y, 0x8000},
        {gi::button::dpad_up, 0x0001},
        {gi::button::dpad_down, 0x0002},
        {gi::button::dpad_left, 0x0004},
        {gi::button::dpad_right, 0x0008},
        {gi::button::left_shoulder, 0x0100},
        {gi::button::right_shoulder, 0x0200},
        {gi::button::left_stick, 0x0040},
        {gi::button::right_stick, 0x0080},
        {0xFFFFC000, 0}, // bits no button of the table has
        {gi::button::view | gi::button::dpad_down, 0x0022},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << row.gameinput);
        gi::connect(pad_with(row.gameinput));
        pad::PadState state = read();
        EXPECT_TRUE(state.present);
        EXPECT_EQ(state.buttons, row.xinput);
    }
}

// Triggers 0 to 1 onto 0 to 255, the left stick -1 to 1 onto the signed 16-bit range, each
// clamped, and a value that is not a number as 0. The right stick has no place to go.
TEST_F(GameInputSourceTest, TriggersAndTheLeftStickAreScaledAndClamped) {
    const struct {
        float in;
        u8 trigger;
        std::int16_t stick;
    } rows[] = {
        {0.0f, 0, 0},       {1.0f, 255, 32767}, {0.5f, 127, 16383}, {-0.5f, 0, -16383},
        {-1.0f, 0, -32767}, {1.5f, 255, 32767}, {-7.0f, 0, -32767}, {0.16f, 40, 5242},
        {nan, 0, 0},        {-nan, 0, 0},       {inf, 0, 0},        {-inf, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in);
        gi::Gamepad pad = {};
        pad.left_trigger = row.in;
        pad.right_trigger = row.in;
        pad.left_x = row.in;
        pad.left_y = -row.in;
        pad.right_x = 1.0f;
        gi::connect(pad);
        pad::PadState state = read();
        EXPECT_EQ(state.left_trigger, row.trigger);
        EXPECT_EQ(state.right_trigger, row.trigger);
        EXPECT_EQ(state.thumb_x, row.stick);
        EXPECT_EQ(state.thumb_y, std::int16_t(-row.stick)); // up is positive, as in XInput
    }
}

// Created once, asked for a reading each read, every reading given back at once; without a
// gamepad nothing is present.
TEST_F(GameInputSourceTest, OneObjectAndEveryReadingGivenBack) {
    gi::connect(pad_with(gi::button::a));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read().buttons, 0x1000);
    EXPECT_EQ(gi::counts().live_readings, before.live_readings);
    gi::disconnect();
    pad::PadState none = read(pad::GameInputStatus::NoReading);
    EXPECT_FALSE(none.present);
    EXPECT_EQ(none.buttons, 0);
    gi::Counts counts = gi::counts();
    EXPECT_EQ(counts.creates, 1u);
    EXPECT_EQ(counts.readings_asked, 4u);
    EXPECT_EQ(counts.live_objects, before.live_objects + 1);
    // Given back: nothing is read afterwards.
    pad::release_game_input();
    EXPECT_EQ(gi::counts().live_objects, before.live_objects);
    gi::connect(pad_with(gi::button::a));
    EXPECT_FALSE(read(pad::GameInputStatus::Untried).present);
    EXPECT_EQ(gi::counts().readings_asked, 4u);
}

// A create that fails, or an object of another generation, is not asked again.
TEST_F(GameInputSourceTest, AFailedCreateIsFinal) {
    for (gi::Creating how : {gi::Creating::fails, gi::Creating::refuses_interface}) {
        SCOPED_TRACE(int(how));
        module::recreate_state_for_tests();
        use_host_services();
        sim::Host::set_game_base(link_bytes(), image->base());
        gi::reset();
        gi::set_creating(how);
        gi::connect(pad_with(gi::button::a));
        for (int i = 0; i < 2; ++i) EXPECT_FALSE(read(pad::GameInputStatus::CreateFailed).present);
        EXPECT_EQ(gi::counts().creates, 1u);
        EXPECT_EQ(gi::counts().readings_asked, 0u);
        EXPECT_EQ(gi::counts().live_objects, before.live_objects);
    }
}

// Threads that read at once: one creates the object, the others wait for it. Run under
// ThreadSanitizer too, where a second creator would race on the object's place.
TEST_F(GameInputSourceTest, ThreadsReadingAtOnceMakeOneObject) {
    gi::set_create_ms(5);
    gi::connect(pad_with(gi::button::b));
    constexpr int threads = 8;
    pad::GameInputStatus status[threads] = {};
    u16 buttons[threads] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i)
        running.emplace_back([&, i] {
            ready.fetch_add(1);
            while (ready.load() < threads) std::this_thread::yield();
            pad::PadState state;
            status[i] = pad::read_game_input(state);
            buttons[i] = state.buttons;
        });
    for (auto& thread : running) thread.join();
    for (int i = 0; i < threads; ++i) {
        EXPECT_EQ(status[i], pad::GameInputStatus::Reading) << i;
        EXPECT_EQ(buttons[i], 0x2000) << i;
    }
    EXPECT_EQ(gi::counts().creates, 1u);
}

// The menu test mod with a GameInput pad and no XInput pad.
class GameInputMenuTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        xinput.disconnect(0);
        gi::reset();
        before = gi::counts();
    }
    void TearDown() override {
        EXPECT_EQ(mod.unload(), 0);
        expect_nothing_left_since(before);
        gi::reset();
        MenuTest::TearDown();
    }
    void pad_tap(std::uint32_t buttons, std::initializer_list<std::uint8_t> keys) {
        gi::connect(pad_with(buttons));
        frame_with_keys(keys, 100);
        gi::connect(pad_with(0));
        frame_with_keys(keys, 100);
    }
    gi::Counts before = {};
};

TEST_F(GameInputMenuTest, APadOnlyGameInputSeesMovesTheMenuWhileNoKeyIsDown) {
    game->bind_game_input(stand_in_create());
    gi::connect(pad_with(0));
    script.root = [] {
        Page page = Page::make("Root", numbered_rows(3));
        page.notify = true; // the mod hears each move
        return Result<Page>(std::move(page));
    };
    start();
    open_menu();
    pad_tap(gi::button::a, {});
    EXPECT_EQ(script.calls, std::vector<std::string>{"Activated 0 0"});
    script.calls.clear();
    // F5 moves nothing in the menu, but it is a key down: the GameInput pad is left out.
    pad_tap(gi::button::a, {0x74});
    pad_tap(gi::button::dpad_down, {0x74});
    EXPECT_EQ(script.calls, std::vector<std::string>{});
    pad_tap(gi::button::dpad_down, {});
    EXPECT_EQ(script.calls, std::vector<std::string>{"Highlighted 0 1"});
}

// Where the create function comes from and what became of it, as the "menu opened" line says.
TEST_F(GameInputMenuTest, TheMenuOpenedLineNamesTheGameInputStatus) {
    FakeImage library(std::vector<FakeImage::Export>{{"GameInputCreate", ""}});
    library.set_jump("GameInputCreate", stand_in_create());
    enum class From { nowhere, import, load_library, loaded_module };
    struct Case {
        From from;
        gi::Creating creating;
        bool connected;
        const char* shown;
    };
    const Case cases[] = {
        {From::nowhere, gi::Creating::works, true, "no GameInputCreate"},
        {From::import, gi::Creating::fails, true, "create failed"},
        {From::import, gi::Creating::refuses_interface, true, "create failed"},
        {From::import, gi::Creating::works, false, "no reading"},
        {From::import, gi::Creating::works, true, "0x0020"},
        // Later cases keep the library offered and then loaded: only the game's own import
        // comes before them.
        {From::load_library, gi::Creating::works, true, "0x0020"},
        {From::loaded_module, gi::Creating::works, true, "0x0020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        module::recreate_state_for_tests(mod_under_test());
        mod.connect();
        attach_game();
        gi::reset();
        gi::set_creating(c.creating);
        if (c.connected) gi::connect(pad_with(gi::button::view));
        if (c.from == From::import) game->bind_game_input(stand_in_create());
        if (c.from == From::load_library) windows.offer_library(u"GameInput.dll", library.base());
        if (c.from == From::loaded_module) windows.process().add("GameInput.dll", library.base());
        start();
        frame_with_keys({vk_f10});
        std::vector<std::string> lines = new_log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("menu opened; pad sources: xinput/bus none, gameinput ") +
                                c.shown + ", game pad none, keyboard busy");
        EXPECT_EQ(gi::counts().creates, c.from == From::nowhere ? 0u : 1u);
        EXPECT_EQ(mod.unload(), 0);
        EXPECT_EQ(gi::counts().live_objects, before.live_objects);
    }
    module::recreate_state_for_tests(mod_under_test());
    mod.connect();
    start();
}

} // namespace
} // namespace mirel::testing
