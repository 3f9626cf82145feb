// Button prompts of two real mods on the bus: one hint line for both, handed to the game by the
// mod with the lower owner number; a button on the game's controller records runs the prompt's
// action in its own mod only, and holds that prompt's controls; each unload takes its prompt
// off the line, and the last one clears the help text.
#include "e2e_fixture.h"
#include "game/image.h"
#include "windows_in_front.h"

namespace e2e {
namespace {

// The game's controller record bits: 4 is Y, 6 is A.
constexpr std::uint32_t record_y = 1u << 4, record_a = 1u << 6;

class Prompts : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        game.add_player(); // the start hooks, which put the prompts up, wait for one
        // The game table names the import slots of the folder and memory functions, which the
        // log folder and the bus need (slots 0 to 3, and 7 to 9).
        table = game.game_table();
        namespace layout = sim::game::layout;
        for (int i = 0; i < 4; ++i) table.import_slots[i] = layout::folder_import_slots[i];
        for (int i = 0; i < 3; ++i) table.import_slots[7 + i] = layout::memory_import_slots[i];
        hints = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-hints"));
        signs = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-signs"));
        std::uint16_t index = 0;
        for (sim::ModCopy* copy : {hints.get(), signs.get()}) {
            copy->connect(index++, 2);
            copy->set_game_base(game.base());
            copy->publish_game_table(&table);
        }
        // Later than any heartbeat an earlier test of this process left on the bus.
        host().set_time_ms(2000000);
        hints->input_call();
        signs->input_call();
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

INSTANTIATE_TEST_SUITE_P(Dll, Prompts,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
