// Button prompts of two real mods on the bus: one hint line for both, handed to the game by the
// mod with the lower owner number; a button on the game's controller records runs the prompt's
// action in its own mod only, and holds that prompt's controls; each unload takes its prompt
// off the line, and the last one clears the help text. Beside another mod's menu drawn in the
// help-text box, the line makes way and no prompt fires until the menu has closed.
#include "e2e_fixture.h"
#include "game/image.h"
#include "windows_in_front.h"

#include <initializer_list>

namespace e2e {
namespace {

// The game's controller record bits: 4 is Y, 6 is A.
constexpr std::uint32_t record_y = 1u << 4, record_a = 1u << 6;

// Starts `copies` against `game` at `start_ms`, on one bus in this order (the first is owner 1).
// The game table names the import slots of the folder and memory functions, which the log folder
// and the bus need (slots 0 to 3, and 7 to 9).
void start_on_the_bus(sim::game::GameImage& game, sim::game::GameTableData& table,
                      std::initializer_list<sim::ModCopy*> copies, std::uint64_t start_ms) {
    game.add_player(); // the start hooks, which put the prompts up, wait for one
    table = game.game_table();
    namespace layout = sim::game::layout;
    for (int i = 0; i < 4; ++i) table.import_slots[i] = layout::folder_import_slots[i];
    for (int i = 0; i < 3; ++i) table.import_slots[7 + i] = layout::memory_import_slots[i];
    std::uint16_t index = 0;
    for (sim::ModCopy* copy : copies) {
        copy->connect(index++, std::uint16_t(copies.size()));
        copy->set_game_base(game.base());
        copy->publish_game_table(&table);
    }
    host().set_time_ms(start_ms);
    for (sim::ModCopy* copy : copies) copy->input_call();
}

class Prompts : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        hints = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-hints"));
        signs = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-signs"));
        // Later than any heartbeat an earlier test of this process left on the bus.
        start_on_the_bus(game, table, {hints.get(), signs.get()}, 2000000);
    }
    void TearDown() override {
        for (const auto& e : game.model().protocol_errors) ADD_FAILURE() << e;
        for (sim::ModCopy* copy : {hints.get(), signs.get()}) {
            if (copy) {
                EXPECT_EQ(copy->unload(), 0);
            }
        }
    }
    // One frame of both mods, in the host's order.
    void frame(std::uint64_t ms = 16) {
        if (hints) hints->frame(ms);
        if (signs) signs->frame(0);
    }
    std::string help() { return game.model().help_text.value_or("(none)"); }
    std::size_t shows() { return std::size_t(game.model().calls("help_text_show")); }

    sim::game::GameImage game;
    sim::game::GameTableData table;
    std::unique_ptr<sim::ModCopy> hints, signs;
};

TEST_P(Prompts, TwoModsShareOneLineShownByTheLowerOwner) {
    WindowInFront front(InFront::NoGameWindow);
    ASSERT_TRUE(front.ok()) << front.failure();
    frame();
    frame();
    EXPECT_EQ(help(), "[T] Call a taxi   [F] Open the door");

    // The pad: a changed line is sent once, by one mod.
    std::size_t sent = shows();
    game.set_game_pad(0, {.buttons = record_a});
    frame();
    game.set_game_pad(0, {});
    frame();
    EXPECT_EQ(help(), "(Y) Call a taxi   (A) Open the door");
    EXPECT_EQ(shows(), sent + 1);
    EXPECT_TRUE(contains(log_messages("mods\\mirel-hints.log"), "hints: door opened"));
    EXPECT_FALSE(contains(log_messages("mods\\mirel-signs.log"), "signs: taxi called"));
    EXPECT_FALSE(game.model().prompt_held_controls.empty());

    game.set_game_pad(0, {.buttons = record_y});
    frame();
    game.set_game_pad(0, {});
    EXPECT_TRUE(contains(log_messages("mods\\mirel-signs.log"), "signs: taxi called"));

    // The lower owner leaves: the other mod takes the line over with its own prompt.
    EXPECT_EQ(hints->unload(), 0);
    hints.reset();
    frame();
    EXPECT_EQ(help(), "(Y) Call a taxi");
    EXPECT_EQ(signs->unload(), 0);
    signs.reset();
    EXPECT_EQ(help(), "(none)");
    EXPECT_FALSE(game.model().help_text_calls.back().show);
}

// The hints mod beside another mod's menu, on a game without the movie store: the menu is
// drawn as text in the same help-text box as the hint line.
class PromptsBesideAMenu : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        hints = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-hints"));
        menus = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-menus"));
        // The menu's hold of the game's controls stays on the bus, which outlives the test: an
        // early time, so that the later tests' clocks, which start low, find it run out, and
        // each run later than the one before.
        start_on_the_bus(game, table, {hints.get(), menus.get()}, next_start_ms);
    }
    void TearDown() override {
        next_start_ms = host().time_ms() + 10000;
        for (const auto& e : game.model().protocol_errors) ADD_FAILURE() << e;
        EXPECT_EQ(menus->unload(), 0);
        EXPECT_EQ(hints->unload(), 0);
    }
    static sim::game::ImageOptions without_movie_store() {
        sim::game::ImageOptions options;
        options.movie_store = false;
        return options;
    }
    void frames(int ms) {
        for (int t = 0; t < ms; t += 50) {
            hints->frame(50);
            menus->frame(0);
        }
    }
    void tap_key(std::uint8_t vk) {
        game.set_game_key(vk, true);
        frames(100);
        game.set_game_key(vk, false);
        frames(100);
    }
    void tap_pad(std::uint32_t buttons) {
        game.set_game_pad(0, {.buttons = buttons});
        frames(100);
        game.set_game_pad(0, {});
        frames(100);
    }
    std::string help() { return game.model().help_text.value_or("(none)"); }
    // Shows of the hint line from the `from`th call to the help-text box on.
    std::size_t hint_sends(std::size_t from = 0) {
        std::size_t n = 0;
        const auto& calls = game.model().help_text_calls;
        for (std::size_t i = from; i < calls.size(); ++i)
            n += calls[i].show && calls[i].text.find("Open the door") != std::string::npos;
        return n;
    }

    static inline std::uint64_t next_start_ms = 20000;
    sim::game::GameImage game{without_movie_store()};
    sim::game::GameTableData table;
    std::unique_ptr<sim::ModCopy> hints, menus;
};

TEST_P(PromptsBesideAMenu, TheLineMakesWayWhileTheMenuIsUpAndComesBackAfter) {
    constexpr std::uint8_t vk_f10 = 0x79, vk_escape = 0x1B;
    frames(100);
    ASSERT_EQ(help(), "[F] Open the door");
    EXPECT_EQ(hint_sends(), 1u);

    tap_key(vk_f10);
    ASSERT_TRUE(contains(log_messages("mods\\mirel-menus.log"),
                         "menu: drawn as text in the game's help box instead"));
    EXPECT_EQ(help(), "Menus 1/3   Go   [Up/Down] [Enter] [Esc]");
    std::size_t opened = game.model().help_text_calls.size();
    // The prompt's button pressed with the menu up, which then names the pad's buttons, and a
    // second with it still up: the hint line is neither sent nor cleared over the menu, and the
    // door stays shut.
    tap_pad(record_a);
    frames(1000);
    EXPECT_EQ(help(), "Menus 1/3   Go   (Up/Down) (A) (B)");
    EXPECT_EQ(hint_sends(opened), 0u);
    EXPECT_FALSE(contains(log_messages("mods\\mirel-hints.log"), "hints: door opened"));

    tap_key(vk_escape);
    ASSERT_TRUE(contains(log_messages("mods\\mirel-menus.log"), "menu: closed"));
    std::size_t closed = game.model().help_text_calls.size();
    frames(1000); // the menu's hold of the game's controls runs out
    EXPECT_EQ(help(), "[F] Open the door");
    EXPECT_EQ(hint_sends(closed), 1u);
    tap_pad(record_a);
    EXPECT_TRUE(contains(log_messages("mods\\mirel-hints.log"), "hints: door opened"));
}

INSTANTIATE_TEST_SUITE_P(Dll, PromptsBesideAMenu,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

INSTANTIATE_TEST_SUITE_P(Dll, Prompts,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
