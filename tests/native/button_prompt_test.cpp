// Button prompts of a mod on the bus, with another mod played by the test on the same block:
// the shared hint line and who hands it to the game, presses that fire a prompt's action and
// hold its controls, the menu that takes the help-text box over, a board in memory that is not
// a board, and unloading.
#include "bus_test_support.h"
#include "menu_fixture.h"

#include "button_prompt/hint_line.h"
#include "state/rt_state.h"

#include <cstring>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

constexpr std::uint16_t pad_a = 0x1000, pad_b = 0x2000;
constexpr std::size_t prompt_area = 0x3E000;
constexpr std::uint64_t board_magic = 0x314D52504C52494Dull; // "MIRLPRM1"

// A record as any framework mod writes it, straight into the block's prompt area.
struct RawRecord {
    std::uint16_t owner;
    std::uint8_t button;
    std::uint8_t order;
    std::uint64_t expiry;
    std::string text;
    std::string key;
};

void write_record(bus::Block& block, std::size_t index, const RawRecord& r) {
    auto* area = reinterpret_cast<unsigned char*>(&block) + prompt_area;
    if (std::memcmp(area, &board_magic, 8) != 0) {
        std::memset(area, 0, 8 + 16 * 88);
        std::memcpy(area, &board_magic, 8);
    }
    unsigned char* at = area + 8 + index * 88;
    std::memset(at, 0, 88);
    std::memcpy(at, &r.owner, 2);
    at[2] = r.button;
    at[3] = r.order;
    std::memcpy(at + 8, &r.expiry, 8);
    std::memcpy(at + 16, r.text.data(), std::min<std::size_t>(r.text.size(), 48));
    std::memcpy(at + 64, r.key.data(), std::min<std::size_t>(r.key.size(), 24));
}

RawRecord read_record(const bus::Block& block, std::size_t index) {
    const auto* at = reinterpret_cast<const unsigned char*>(&block) + prompt_area + 8 + index * 88;
    RawRecord r{};
    std::memcpy(&r.owner, at, 2);
    r.button = at[2];
    r.order = at[3];
    std::memcpy(&r.expiry, at + 8, 8);
    r.text.assign(reinterpret_cast<const char*>(at + 16),
                  strnlen(reinterpret_cast<const char*>(at + 16), 48));
    r.key.assign(reinterpret_cast<const char*>(at + 64),
                 strnlen(reinterpret_cast<const char*>(at + 64), 24));
    return r;
}

// What a test runs inside the mod, as one of its actions.
std::function<Status(ModContext&)> g_in_mod;

class PromptTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        rt_state().bus_platform = &memory.platform();
        host().set_time_ms(10000);
    }
    // The mod under test with the prompt `door` (A, "Open the door", key label F, holding
    // controls 51 and 52) and its menu on F10; the prompt is not up yet.
    void start_mod(std::function<void(ModDefinition&)> more = {}) {
        start([more](ModDefinition& def) {
            def.add_action("open_door", recorder("open_door"));
            def.add_action("test_code", [](ModContext& ctx) -> Status {
                Status status = g_in_mod(ctx);
                g_in_mod = nullptr;
                return status;
            });
            EXPECT_TRUE(def.add_prompt({.name = "door",
                                        .action = "open_door",
                                        .button = PadButton::A,
                                        .text = "Open the door",
                                        .key_label = "F"},
                                       {51, 52}));
            if (more) more(def);
        });
    }
    // Runs `code` in an action of the mod, on a tick of its own at the same time; its status.
    Status in_mod(std::function<Status(ModContext&)> code) {
        Status result = Error::failed("the mod's action did not run");
        g_in_mod = [&result, &code](ModContext& ctx) -> Status {
            result = code(ctx);
            return {};
        };
        EXPECT_EQ(mod.queue_action("test_code"), module::queued);
        mod.frame(0);
        return result;
    }
    Status show(Str name, std::uint64_t ms) {
        return in_mod([&](ModContext& ctx) { return ctx.prompts().show(name, ms); });
    }
    Status hide(Str name) {
        return in_mod([&](ModContext& ctx) { return ctx.prompts().hide(name); });
    }
    bus::Block& block() { return *reinterpret_cast<bus::Block*>(memory.bytes(0)); }
    std::uint64_t now() const { return host().time_ms(); }
    std::string help() { return game->model().help_text.value_or("(none)"); }
    std::size_t shows() { return std::size_t(game->model().calls("help_text_show")); }
    std::size_t clears() { return std::size_t(game->model().calls("help_text_clear")); }
    void TearDown() override {
        for (const auto& e : game->model().protocol_errors) ADD_FAILURE() << e;
        MenuTest::TearDown();
    }

    FakeBusMemory memory;
    bus::Attachment other;
};

TEST_F(PromptTest, TwoModsShareOneLineThatTheLowerOwnerHandsToTheGame) {
    start_mod();
    ASSERT_TRUE(attach_mod(other, memory, "mirel-other", now()));
    ASSERT_EQ(other.slot(), 1u); // owner 2, after the mod under test's 1
    write_record(block(), 5, {2, 8, 0, now() + 60000, "Call a taxi", ""});
    write_record(block(), 6, {2, 15, 9, now() + 60000, "Not a button", "Q"});
    ASSERT_TRUE(show("door", 60000));
    EXPECT_EQ(help(), "[F] Open the door   (Y) Call a taxi");
    pad_frame(pad_b, 16);
    pad_frame(0, 16);
    EXPECT_EQ(help(), "(A) Open the door   (Y) Call a taxi");
    frame_with_keys({'Q'});
    frame_with_keys({});
    EXPECT_EQ(help(), "[F] Open the door   (Y) Call a taxi");
    EXPECT_EQ(game->model().help_texts(),
              (std::vector<std::string>{"[F] Open the door   (Y) Call a taxi",
                                        "(A) Open the door   (Y) Call a taxi",
                                        "[F] Open the door   (Y) Call a taxi"}));
    // An unchanged line is not sent again.
    std::size_t sent = shows();
    for (int i = 0; i < 10; ++i) mod.frame(500);
    EXPECT_EQ(shows(), sent);
}

TEST_F(PromptTest, AModAboveTheLowestOwnerLeavesTheGameAloneUntilItIsTheLowest) {
    ASSERT_TRUE(attach_mod(other, memory, "mirel-other", now()));
    start_mod();
    write_record(block(), 7, {1, 5, 0, now() + 1000, "Jump", ""});
    ASSERT_TRUE(show("door", 60000));
    for (int i = 0; i < 5; ++i) mod.frame(100);
    EXPECT_EQ(shows() + clears(), 0u);
    // The other mod's prompt runs out: this mod is now the lowest owner on the board.
    for (int i = 0; i < 6; ++i) mod.frame(100);
    EXPECT_EQ(help(), "[F] Open the door");
}

TEST_F(PromptTest, TheLastExpiryClearsTheHelpTextOnce) {
    start_mod();
    ASSERT_TRUE(show("door", 1000));
    mod.frame(16);
    ASSERT_EQ(help(), "[F] Open the door");
    ASSERT_EQ(clears(), 1u); // the clear before the show
    for (int i = 0; i < 20; ++i) mod.frame(100);
    EXPECT_EQ(help(), "(none)");
    EXPECT_EQ(clears(), 2u);
    EXPECT_EQ(shows(), 1u);
}

TEST_F(PromptTest, APressFiresTheActionOnceAndThePromptHoldsItsControls) {
    start_mod();
    ASSERT_TRUE(show("door", 60000));
    mod.frame(16);
    std::vector<std::uint32_t>& held = game->model().prompt_held_controls;
    EXPECT_EQ(held, (std::vector<std::uint32_t>{51, 52}));
    pad_frame(pad_a, 16);
    pad_frame(pad_a, 16); // still down: no second press
    pad_frame(pad_b, 16);
    EXPECT_EQ(runs(), std::vector<std::string>{"open_door"});
    EXPECT_EQ(held.size(), 8u); // every tick while it is up

    ASSERT_TRUE(hide("door"));
    held.clear();
    pad_frame(0, 16);
    pad_frame(pad_a, 16);
    EXPECT_EQ(runs(), std::vector<std::string>{"open_door"});
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(help(), "(none)");
}

// The board decides: a record freed behind the mod's back (another copy's clean-up, say) no
// longer fires or holds anything, though the mod still counts its prompt as up.
TEST_F(PromptTest, APromptWhoseRecordLeftTheBoardDoesNothing) {
    start_mod();
    ASSERT_TRUE(show("door", 60000));
    ASSERT_EQ(read_record(block(), 0).owner, 1);
    block().prompts[0].owner = 0;
    game->model().prompt_held_controls.clear();
    pad_frame(pad_a, 16);
    EXPECT_EQ(runs(), std::vector<std::string>{});
    EXPECT_TRUE(game->model().prompt_held_controls.empty());
    EXPECT_EQ(help(), "(none)");
}

// Another mod's menu, which may be drawn in the help-text box, holds the game's controls.
TEST_F(PromptTest, WhileAMenuIsUpTheLineMakesWayAndNoPromptFires) {
    start_mod();
    ASSERT_TRUE(attach_mod(other, memory, "mirel-other", now()));
    ASSERT_TRUE(show("door", 60000));
    mod.frame(16);
    ASSERT_EQ(help(), "[F] Open the door");
    std::size_t sent = shows(), cleared = clears();

    other.raise_controls_held_until(now() + 1000);
    game->model().help_text = "Other 1/3   Speed: 5   [Up/Down] [Enter] [Esc]";
    pad_frame(pad_a, 100);
    pad_frame(0, 100);
    EXPECT_EQ(runs(), std::vector<std::string>{});
    EXPECT_EQ(shows(), sent);
    EXPECT_EQ(clears(), cleared);
    EXPECT_EQ(help(), "Other 1/3   Speed: 5   [Up/Down] [Enter] [Esc]");

    // The menu closed (its text cleared) and its hold ran out: the same line goes up again.
    game->model().help_text.reset();
    for (int i = 0; i < 10; ++i) mod.frame(100);
    EXPECT_EQ(help(), "(A) Open the door");
    pad_frame(pad_a, 16);
    EXPECT_EQ(runs(), std::vector<std::string>{"open_door"});
}

TEST_F(PromptTest, ABoardInMemoryThatHoldsSomethingElseIsNotTouched) {
    start_mod();
    ASSERT_TRUE(show("door", 60000));
    mod.frame(16);
    ASSERT_EQ(help(), "[F] Open the door");
    std::size_t sent = shows(), cleared = clears();

    auto* area = reinterpret_cast<unsigned char*>(&block()) + prompt_area;
    std::memcpy(area, "OTHERMEM", 8);
    std::vector<unsigned char> before(area, area + 8 + 16 * 88);
    Status refused = show("door", 1000);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind(), ErrorKind::Unsupported);
    pad_frame(pad_a, 16);
    pad_frame(0, 16);
    frame_with_keys({'Q'}); // the keyboard again, as the remembered line has it
    for (int i = 0; i < 3; ++i) mod.frame(100);
    EXPECT_EQ(runs(), std::vector<std::string>{});
    EXPECT_TRUE(game->model().prompt_held_controls.size() == 2u); // the first frame's only
    EXPECT_EQ(shows(), sent);
    EXPECT_EQ(clears(), cleared);
    EXPECT_EQ(std::vector<unsigned char>(area, area + 8 + 16 * 88), before);

    // The line stayed remembered: the board back as it was sends nothing new.
    std::memcpy(area, &board_magic, 8);
    mod.frame(16);
    EXPECT_EQ(shows(), sent);
}

TEST_F(PromptTest, UnloadFreesTheModsRecordsAndClearsItsLine) {
    start_mod();
    ASSERT_TRUE(attach_mod(other, memory, "mirel-other", now()));
    ASSERT_TRUE(show("door", 60000));
    write_record(block(), 3, {2, 8, 0, now() + 60000, "Call a taxi", ""});
    mod.frame(16);
    ASSERT_EQ(help(), "[F] Open the door   (Y) Call a taxi");
    RawRecord own = read_record(block(), 0);
    EXPECT_EQ(own.owner, 1);
    EXPECT_EQ(own.button, 5);
    EXPECT_EQ(own.text, "Open the door");
    EXPECT_EQ(own.key, "F");

    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(read_record(block(), 0).owner, 0);
    EXPECT_EQ(read_record(block(), 3).owner, 2);
    EXPECT_EQ(help(), "(none)");
    EXPECT_FALSE(game->model().help_text_calls.back().show);
}

TEST_F(PromptTest, ThePlayStationStyleFollowsTheBusAtMostEveryTwoSeconds) {
    start_mod();
    ASSERT_TRUE(show("door", 60000));
    pad_frame(pad_b, 16);
    pad_frame(0, 16);
    ASSERT_EQ(help(), "(A) Open the door");
    bus::Attachment solvane;
    ASSERT_TRUE(attach_mod(solvane, memory, "mirel-solvane", now()));
    mod.frame(1000);
    EXPECT_EQ(help(), "(A) Open the door");
    mod.frame(1000);
    EXPECT_EQ(help(), "(Cross) Open the door");
    solvane.detach(); // its heartbeat stops
    mod.frame(2000);
    EXPECT_EQ(help(), "(A) Open the door");
}

TEST_F(PromptTest, AModWithoutTheBusKeepsABoardOfItsOwn) {
    memory.set_available(false);
    start_mod();
    ASSERT_FALSE(module_state().entry.runtime_for_tests()->bus().attached());
    ASSERT_TRUE(show("door", 60000));
    EXPECT_EQ(help(), "[F] Open the door");
    pad_frame(pad_a, 16);
    EXPECT_EQ(runs(), std::vector<std::string>{"open_door"});
    EXPECT_EQ(help(), "(A) Open the door");
    EXPECT_EQ(mod.unload(), module::unloaded);
    EXPECT_EQ(help(), "(none)");
}

// The mod's own menu, drawn as text in the help-text box where the game can't load its movie:
// the line leaves the box to it, and the menu names its buttons in the prompts' style.
TEST_F(PromptTest, AMenuDrawnAsTextHasTheBoxToItselfUntilItCloses) {
    sim::game::ImageOptions options;
    options.movie_store = false;
    game = std::make_unique<sim::game::GameImage>(options);
    mod.set_game_base(game->base());
    start_mod();
    bus::Attachment solvane;
    ASSERT_TRUE(attach_mod(solvane, memory, "mirel-solvane", now()));
    ASSERT_TRUE(show("door", 60000));
    mod.frame(2000);
    pad_frame(pad_b, 16);
    pad_frame(0, 16);
    ASSERT_EQ(help(), "(Cross) Open the door");

    tap({vk_f10});
    ASSERT_TRUE(menus().any_open());
    pad_frame(0x0002, 100); // DPadDown: the pad again
    pad_frame(0, 100);
    EXPECT_EQ(help(), "Root 2/2   b   (Up/Down) (Cross) (Circle)");
    pad_frame(pad_a, 100);
    pad_frame(0, 100);
    EXPECT_EQ(runs(), std::vector<std::string>{});

    tap({vk_f10});
    ASSERT_FALSE(menus().any_open());
    EXPECT_EQ(help(), "(none)");
    for (int i = 0; i < 5; ++i) mod.frame(100);
    EXPECT_EQ(help(), "[F] Open the door");
}

TEST_F(PromptTest, DeclarationsWithAFaultAreRefusedNamingIt) {
    struct Case {
        const char* what;
        PromptSpec spec;
        ErrorKind kind;
    };
    const std::string long_text(49, 'x'), long_key(25, 'k');
    const Case cases[] = {
        {"name",
         {.name = "Door", .action = "open_door", .text = "Open"},
         ErrorKind::InvalidArgument},
        {"button",
         {.name = "d", .action = "open_door", .button = PadButton(14), .text = "Open"},
         ErrorKind::InvalidArgument},
        {"no text", {.name = "d", .action = "open_door"}, ErrorKind::InvalidArgument},
        {"text too long",
         {.name = "d", .action = "open_door", .text = str(long_text)},
         ErrorKind::InvalidArgument},
        {"text with NUL",
         {.name = "d", .action = "open_door", .text = Str("a\0b", 3)},
         ErrorKind::InvalidArgument},
        {"text not UTF-8",
         {.name = "d", .action = "open_door", .text = "\xff"},
         ErrorKind::InvalidArgument},
        {"key label too long",
         {.name = "d", .action = "open_door", .text = "Open", .key_label = str(long_key)},
         ErrorKind::InvalidArgument},
        {"no such action",
         {.name = "d", .action = "close_door", .text = "Open"},
         ErrorKind::NotFound},
        {"named twice",
         {.name = "door", .action = "open_door", .text = "Open"},
         ErrorKind::Refused},
    };
    start_mod([&](ModDefinition& def) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Status status = def.add_prompt(c.spec);
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error().kind(), c.kind);
        }
        // Full widths are fine.
        EXPECT_TRUE(def.add_prompt({.name = "wide",
                                    .action = "open_door",
                                    .text = str(std::string(48, 'w')),
                                    .key_label = str(std::string(24, 'k'))}));
    });
    Status unknown = show("window", 1000);
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().kind(), ErrorKind::NotFound);
    Status zero = show("door", 0);
    ASSERT_FALSE(zero.ok());
    EXPECT_EQ(zero.error().kind(), ErrorKind::InvalidArgument);
    ASSERT_TRUE(show("wide", 1000));
    EXPECT_EQ(read_record(block(), 0).text, std::string(48, 'w'));
    EXPECT_EQ(read_record(block(), 0).key, std::string(24, 'k'));
}

TEST_F(PromptTest, AFullBoardRefusesUntilARecordIsNoLongerLive) {
    start_mod();
    ASSERT_TRUE(attach_mod(other, memory, "mirel-other", now()));
    for (std::size_t i = 0; i < 16; ++i)
        write_record(block(), i, {2, 8, 0, now() + (i == 9 ? 500 : 60000), "Taxi", ""});
    Status full = show("door", 1000);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().kind(), ErrorKind::Refused);
    mod.frame(500);
    ASSERT_TRUE(show("door", 1000));
    EXPECT_EQ(read_record(block(), 9).owner, 1);
    // Renewing takes the same record again.
    ASSERT_TRUE(show("door", 5000));
    EXPECT_EQ(read_record(block(), 9).expiry, now() + 5000);
}

} // namespace

// The line alone: its order, its separators and how each prompt names its button.
TEST(HintLine, RecordsAreOrderedAndNamedByTheDeviceUsedLast) {
    struct Case {
        const char* what;
        std::vector<RawRecord> records;
        bool keyboard_last;
        PromptStyle style;
        std::string line;
    };
    const std::uint64_t live = 2000;
    const Case cases[] = {
        {"higher order first, then lower button",
         {{1, 8, 0, live, "Taxi", ""}, {2, 5, 0, live, "Door", ""}, {3, 1, 7, live, "Up", ""}},
         false,
         PromptStyle::Default,
         "(Up) Up   (A) Door   (Y) Taxi"},
        {"equal records keep the board's order",
         {{2, 5, 0, live, "First", ""}, {1, 5, 0, live, "Second", ""}},
         false,
         PromptStyle::Default,
         "(A) First   (A) Second"},
        {"no button: listed, not shown",
         {{1, 0, 0, live, "Zero", ""},
          {1, 15, 0, live, "Fifteen", ""},
          {1, 14, 0, live, "Stick", ""}},
         false,
         PromptStyle::Default,
         "(RS) Stick"},
        {"keyboard: the key label, or the button without one",
         {{1, 5, 1, live, "Door", "F"}, {1, 6, 0, live, "Taxi", ""}},
         true,
         PromptStyle::Default,
         "[F] Door   (B) Taxi"},
        {"not live: free or run out",
         {{0, 5, 0, live, "Free", ""}, {1, 6, 0, 1000, "Gone", ""}, {1, 7, 0, live, "Here", ""}},
         false,
         PromptStyle::Default,
         "(X) Here"},
        {"PlayStation style",
         {{1, 5, 0, live, "Door", "F"}, {1, 12, 0, live, "Map", ""}},
         false,
         PromptStyle::PlayStation,
         "(Cross) Door   (Create) Map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        alignas(8) static bus::Block block;
        std::memset(reinterpret_cast<unsigned char*>(&block) + prompt_area, 0, 8 + 16 * 88);
        for (std::size_t i = 0; i < c.records.size(); ++i) write_record(block, i, c.records[i]);
        button_prompt::LiveRecords listed;
        listed.take(block.prompts, 1000);
        String line;
        button_prompt::compose_line(line, listed, c.keyboard_last, c.style);
        EXPECT_EQ(std::string(line.view().data(), line.size()), c.line);
    }
}

} // namespace mirel::testing
