// What an open menu reads: one press per key or button held, a second reading of a press
// within 50 ms counted once, the controller's repeats, the stick as a D-pad, keys already held
// at opening, the menu's own key closing it or typing into its field.
#include "menu_fixture.h"

#include <optional>

namespace mirel::testing {
namespace {

constexpr std::uint16_t dpad_down = 0x0002, lb = 0x0100, a_button = 0x1000;

Result<Page> notify_page() {
    Page page = Page::make("Root", numbered_rows(25));
    page.notify = true;
    return page;
}

Result<Page> search_page() {
    Page page = Page::make("Find", numbered_rows(3));
    page.has_search = true;
    return page;
}

class MenuInputTest : public MenuTest {};

TEST(MenuKeyTable, KeysGiveTheirInputsAndShiftOnlyChangesLettersAndMinus) {
    using Kind = menu::MenuInput::Kind;
    struct Case {
        std::uint8_t vk;
        bool shift;
        std::optional<Kind> kind;
        char character;
    };
    const Case cases[] = {
        {'7', true, Kind::Char, '7'},   {'Q', false, Kind::Char, 'q'},
        {'Q', true, Kind::Char, 'Q'},   {0xBD, false, Kind::Char, '-'},
        {0xBD, true, Kind::Char, '_'},  {0x6D, true, Kind::Char, '-'},
        {0x6E, false, Kind::Char, '.'}, {0xBC, true, Kind::Char, ','},
        {0x20, false, Kind::Char, ' '}, {0x65, false, Kind::Select, 0},
        {0x60, false, Kind::Back, 0},   {0x68, false, Kind::Up, 0},
        {0x62, false, Kind::Down, 0},   {0x64, false, Kind::Left, 0},
        {0x66, false, Kind::Right, 0},  {0x22, false, Kind::PageDown, 0},
        {0x08, true, Kind::Erase, 0},   {0x2E, false, Kind::Clear, 0},  // Delete
        {0x74, false, std::nullopt, 0},                                 // F5
        {0x61, false, std::nullopt, 0}, {0x09, false, std::nullopt, 0}, // Numpad1, Tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.vk) << (c.shift ? " shift" : ""));
        Optional<menu::MenuInput> input = menu::key_input(c.vk, c.shift);
        ASSERT_EQ(input.has_value(), c.kind.has_value());
        if (!input) continue;
        EXPECT_EQ(input.value().kind, *c.kind);
        EXPECT_EQ(input.value().character, c.character);
    }
}

TEST_F(MenuInputTest, AHeldKeyActsOnceAndEachAppliedInputIsLogged) {
    script.root = notify_page;
    start();
    open_menu();
    for (int i = 0; i < 5; ++i) frame_with_keys({vk_down});
    frame_with_keys({});
    frame_with_keys({vk_enter});
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{"menu: Down", "menu: Select"}));
    EXPECT_EQ(script.calls, (std::vector<std::string>{"Highlighted 0 1", "Activated 0 1"}));
}

TEST_F(MenuInputTest, APressReadAgainWithin50msIsCountedOnce) {
    script.root = notify_page;
    start();
    open_menu();
    frame_with_keys({vk_down}, 100); // a press
    frame_with_keys({}, 16);
    frame_with_keys({vk_down}, 33); // 49 ms after it: the same press read twice
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{
                                   "menu: Down", "menu: 1 press(es) read twice counted once"}));
    // The key and the pad bounce in one tick: one line counts both.
    auto both = [&](bool down, std::uint64_t ms) {
        windows.release_all_keys();
        windows.set_key(vk_down, down);
        xinput.connect(0, {.buttons = std::uint16_t(down ? dpad_down : 0)});
        mod.frame(ms);
    };
    both(false, 16);
    both(true, 100);
    both(false, 16);
    both(true, 16);
    EXPECT_EQ(new_log_lines(),
              (std::vector<std::string>{"menu: Down", "menu: Down",
                                        "menu: 2 press(es) read twice counted once"}));
    // 50 ms after the last press counted: a new press.
    xinput.disconnect(0);
    frame_with_keys({}, 1);
    frame_with_keys({vk_down}, 17);
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{"menu: Down"}));
    EXPECT_EQ(script.calls.size(), 4u);
}

TEST_F(MenuInputTest, DirectionsAndShouldersRepeatAfter350msThenEvery90ms) {
    script.root = notify_page;
    start();
    open_menu();
    struct Step {
        std::uint64_t ms; // since the previous tick
        int moves;        // Highlighted events so far
    };
    for (std::uint16_t button : {dpad_down, lb}) {
        SCOPED_TRACE(button);
        script.calls.clear();
        const Step steps[] = {{100, 1}, {349, 1}, {1, 2},  {89, 2},
                              {1, 3},   {90, 4},  {45, 4}, {45, 5}};
        for (const Step& step : steps) {
            pad_frame(button, step.ms);
            EXPECT_EQ(int(script.calls.size()), step.moves) << "after " << step.ms;
        }
        pad_frame(0, 16);
    }
    // A held A selects once.
    script.calls.clear();
    for (int i = 0; i < 20; ++i) pad_frame(a_button, 100);
    EXPECT_EQ(script.calls, std::vector<std::string>{"Activated 0 0"});
}

TEST_F(MenuInputTest, TheStickPast16000IsTheDPad) {
    script.root = notify_page;
    start();
    open_menu();
    struct Case {
        std::int16_t x, y;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, 16000, {}},
        {0, 16001, {"menu: Up"}},
        {0, -16001, {"menu: Down"}},
        {-16000, 0, {}},
        {16001, 0, {"menu: Right"}},
        {-32768, 0, {"menu: Left"}},
        {16001, 16001, {"menu: Up", "menu: Right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        pad_frame(0, 100);
        new_log_lines();
        pad_frame(0, 100, c.x, c.y);
        EXPECT_EQ(new_log_lines(), c.lines);
    }
}

TEST_F(MenuInputTest, KeysHeldAtOpeningActOnlyAfterARelease) {
    script.root = notify_page;
    start();
    // The menu opens on F10 and stays open while it is held.
    for (int i = 0; i < 5; ++i) frame_with_keys({vk_f10});
    ASSERT_TRUE(menus().any_open());
    frame_with_keys({});
    // Opened from the queue while Down and the pad's A are held: neither acts yet.
    tap({vk_f10});
    ASSERT_FALSE(menus().any_open());
    script.calls.clear();
    xinput.connect(0, {.buttons = a_button});
    frame_with_keys({vk_down});
    ASSERT_EQ(mod.queue_action("menu"), module::queued);
    for (int i = 0; i < 3; ++i) frame_with_keys({vk_down});
    ASSERT_TRUE(menus().any_open());
    EXPECT_EQ(script.calls, std::vector<std::string>{"build_root_page"});
    xinput.disconnect(0);
    frame_with_keys({});
    frame_with_keys({vk_down});
    EXPECT_EQ(script.calls, (std::vector<std::string>{"build_root_page", "Highlighted 0 1"}));
}

TEST_F(MenuInputTest, TheMenusKeyClosesItAndTheModHearsClosedThenOnClosed) {
    start();
    open_menu();
    tap({vk_f10});
    EXPECT_FALSE(menus().any_open());
    EXPECT_EQ(script.calls, (std::vector<std::string>{"Closed", "on_closed"}));
    EXPECT_EQ(new_log_lines(), std::vector<std::string>{"menu: closed"});
    // Escape on the root page closes it too, and once only.
    open_menu();
    tap({vk_escape});
    tap({vk_escape});
    EXPECT_EQ(script.calls, (std::vector<std::string>{"Closed", "on_closed"}));
    EXPECT_EQ(new_log_lines(), (std::vector<std::string>{"menu: Back", "menu: closed"}));
}

// A menu on a letter types it into a search field instead of closing; without a field, or
// with Ctrl, the key closes the menu.
TEST_F(MenuInputTest, TheMenusOwnLetterTypesIntoASearchField) {
    struct Case {
        const char* binding;
        bool search;
        std::initializer_list<std::uint8_t> keys;
        bool stays_open;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"M", true, {vk_m}, true, {"SearchChanged 0 m"}},
        {"Shift+M", true, {vk_shift, vk_m}, true, {"SearchChanged 0 M"}},
        {"Ctrl+M", true, {0xA2, vk_m}, false, {"Closed", "on_closed"}},
        {"M", false, {vk_m}, false, {"Closed", "on_closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.binding << (c.search ? " with a field" : ""));
        module::recreate_state_for_tests(mod_under_test());
        mod.connect();
        mod.set_host_config(std::string("[keys]\nmenu = ") + c.binding + "\n");
        script = MenuScript();
        if (c.search) script.root = search_page;
        start();
        tap(c.keys);
        ASSERT_TRUE(menus().any_open());
        script.calls.clear();
        tap(c.keys);
        EXPECT_EQ(menus().any_open(), c.stays_open);
        EXPECT_EQ(script.calls, c.calls);
    }
}

TEST_F(MenuInputTest, OpeningLogsTheInputSources) {
    start();
    xinput.connect(0, {.buttons = 0x0010});
    frame_with_keys({vk_f10});
    std::vector<std::string> lines = new_log_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "menu opened; pad sources: xinput/bus 0x0010, gameinput no "
                        "GameInputCreate, game pad none, keyboard busy");
}

// Opened from the queue, the line tells whether any key is down, also one no binding and no
// key name covers (';'), which an idle tick does not ask Windows about.
TEST_F(MenuInputTest, OpeningFromTheQueueTellsWhetherAnyKeyIsDown) {
    struct Case {
        std::initializer_list<std::uint8_t> keys;
        const char* keyboard;
    };
    const Case cases[] = {{{}, "idle"}, {{0xBA}, "busy"}, {{vk_down}, "busy"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyboard);
        start();
        ASSERT_EQ(mod.queue_action("menu"), module::queued);
        frame_with_keys(c.keys);
        std::vector<std::string> lines = new_log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("menu opened; pad sources: xinput/bus 0x0000, gameinput "
                                        "no GameInputCreate, game pad none, keyboard ") +
                                c.keyboard);
        tap({vk_f10});
    }
}

} // namespace
} // namespace mirel::testing
