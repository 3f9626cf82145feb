// Player notifications: the copy handed to the game (no zero bytes, at most 250 bytes, never
// half a character) and the call of the game's display, with and without a UI.
#include "game_fixture.h"

#include "game/notify.h"
#include "mirel/mod.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Runs one copy and returns exactly the n bytes it reported. Building the string from a length,
// not from a terminator, means a zero byte left inside the copy would show up as a mismatch
// instead of quietly ending the text.
std::string copy_of(const std::string& text) {
    char out[game::notification_limit + 1];
    // The filler makes the terminator check mean something: a '\0' at out[n] must have been
    // written by the copy, since no byte of the buffer is zero beforehand.
    std::fill(std::begin(out), std::end(out), '#');
    usize n = game::notification_copy(Str(text.data(), text.size()), out);
    EXPECT_EQ(out[n], '\0');
    return std::string(out, n);
}

TEST(NotificationCopyTest, ZeroBytesGoAndTheCutKeepsWholeCharacters) {
    const std::string a250(250, 'a');
    const std::string e_acute = "\xC3\xA9";       // 2 bytes
    const std::string euro = "\xE2\x82\xAC";      // 3 bytes
    const std::string smile = "\xF0\x9F\x98\x80"; // 4 bytes
    struct Case {
        const char* what;
        std::string text, shown;
    };
    // The cut counts bytes after zero bytes are dropped, and a character crossing byte 250 goes
    // entirely. 249 'a' plus a 3-byte euro sign is 252 bytes, so 249 remain; 100 euro signs are
    // 300 bytes, and 83 of them (249 bytes) fit because the 84th would end at 252. Texts holding
    // zero bytes are built with an explicit count, such as 13 for "Body\0: Weight", as a plain
    // literal would end at "Body".
    const Case cases[] = {
        {"empty", "", ""},
        {"short", "Infinite Stamina: ON", "Infinite Stamina: ON"},
        {"300 ASCII bytes", std::string(300, 'x'), std::string(250, 'x')},
        {"exactly 250", a250, a250},
        {"a zero byte in the middle", std::string("Body\0: Weight", 13), "Body: Weight"},
        {"only zero bytes", std::string(5, '\0'), ""},
        {"zero bytes do not count", std::string(20, '\0') + std::string(260, 'b'),
         std::string(250, 'b')},
        {"a character that ends at 250", std::string(248, 'a') + e_acute + "z",
         std::string(248, 'a') + e_acute},
        {"2 bytes across the cut", std::string(249, 'a') + e_acute, std::string(249, 'a')},
        {"3 bytes, one over", std::string(248, 'a') + euro, std::string(248, 'a')},
        {"3 bytes, two over", std::string(249, 'a') + euro, std::string(249, 'a')},
        {"4 bytes, one over", std::string(247, 'a') + smile, std::string(247, 'a')},
        {"4 bytes, three over", std::string(249, 'a') + smile, std::string(249, 'a')},
        {"a character after a whole 250", a250 + euro, a250},
        {"a zero byte inside the cut character",
         std::string(249, 'a') + "\xC3" + std::string(1, '\0') + "\xA9", std::string(249, 'a')},
        {"many characters", repeat(euro, 100), repeat(euro, 83)},
        // Not UTF-8 to begin with: there is no character to keep whole.
        {"stray continuation bytes", std::string(260, '\x80'), std::string(250, '\x80')},
    };
    for (const Case& c : cases) EXPECT_EQ(copy_of(c.text), c.shown) << c.what;
}

class NotifyTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        attach();
    }
    // Turns every protocol error the simulated game recorded into a test failure, so each test of
    // this fixture also checks that the display was called correctly, even if its own expectations
    // pass. The errors are read before the base fixture tears down.
    void TearDown() override {
        for (const auto& e : image->model().protocol_errors) ADD_FAILURE() << e;
        GameTest::TearDown();
    }
    const std::vector<std::string>& shown() { return image->model().notifications; }
};

TEST_F(NotifyTest, TheGameShowsTheTextOnItsUi) {
    EXPECT_TRUE(game::notify("Strength (melee): 80%"));
    // Empty text is not a reason to skip the call: it returns true and appears as an empty entry
    // in the list below.
    EXPECT_TRUE(game::notify(""));
    // The stand-in display refuses more than 250 bytes and broken UTF-8 as protocol errors.
    std::string long_text(249, 'a');
    // The euro sign takes bytes 250 to 252, across the limit, so the whole character and
    // everything after it go and 249 'a' are shown.
    long_text += "\xE2\x82\xAC and more";
    EXPECT_TRUE(game::notify(Str(long_text.data(), long_text.size())));
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"Strength (melee): 80%", "", std::string(249, 'a')}));
}

// The false result must come without a call to the display, hence the call count. Once the UI is
// back, the same setup works again, and the list holding only the second text shows that the
// refused one was not kept for later.
TEST_F(NotifyTest, WithoutAUiNothingIsCalled) {
    image->set_ui(false);
    EXPECT_FALSE(game::notify("All Fitness Stats & Focus maxed to 100%!"));
    EXPECT_EQ(image->model().calls("show_notification"), 0);
    image->set_ui(true);
    EXPECT_TRUE(game::notify("Infinite Stamina: OFF"));
    EXPECT_EQ(shown(), std::vector<std::string>{"Infinite Stamina: OFF"});
}

TEST_F(NotifyTest, AnotherBuildShowsNothing) {
    // The stamp changes after SetUp has already called attach(), and the mismatch has to stop the
    // notification before the display is reached, leaving one line in the debug output.
    sim::Host::set_build_stamp(link_bytes(), 0x6AF783D5);
    EXPECT_FALSE(game::notify("Infinite Stamina: ON"));
    EXPECT_EQ(image->model().calls("show_notification"), 0);
    EXPECT_EQ(debug_lines_containing("is not the measured build"), 1);
}

// A mod reaches the display through its context.
// "ok" or the error's kind, per call.
std::vector<std::string> g_results;

// Registers the action that the test queues by the name "hello". The action itself returns success
// whatever notify gave, so a refused notification can be seen only through g_results.
void notifying_setup(ModDefinition& mod) {
    mod.add_action("hello", [](ModContext& ctx) -> Status {
        Status shown = ctx.notify("Infinite Focus / Special Ability: ON");
        g_results.push_back(shown ? "ok"
                                  : std::string(Error::kind_name(shown.error().kind()).data(),
                                                Error::kind_name(shown.error().kind()).size()));
        return {};
    });
}
constexpr ModEntry notifying_mod = {"notifier", "1.0", &notifying_setup};

class ModNotifyTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &notifying_mod; }
    // g_results is a global that outlives each fixture, so it is emptied here. The module gets the
    // base of this fixture's own image, which notify needs to reach the simulated display.
    void SetUp() override {
        ModuleTest::SetUp();
        g_results.clear();
        mod.set_game_base(image.base());
    }
    void TearDown() override {
        // The image is a member and is destroyed after TearDown, so the module's base is set to 0
        // first and no longer points at it.
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }
    sim::game::GameImage image;
};

TEST_F(ModNotifyTest, AnActionNotifiesThroughItsContext) {
    mod.input_call();
    ASSERT_EQ(mod.queue_action("hello"), module::queued);
    mod.frame();
    // The first action has to run in the frame above, while the UI is still there; queuing both
    // before a single frame would run both without it. Queuing still succeeds without a UI, and
    // only the run reports NotReady.
    image.set_ui(false);
    ASSERT_EQ(mod.queue_action("hello"), module::queued);
    mod.frame();
    EXPECT_EQ(g_results, (std::vector<std::string>{"ok", "NotReady"}));
    EXPECT_EQ(image.model().notifications,
              std::vector<std::string>{"Infinite Focus / Special Ability: ON"});
}

} // namespace
} // namespace mirel::testing
