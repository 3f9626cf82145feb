// The controller menu chord and its picker, and menu hotkeys several mods share, with this mod
// on a bus where the other mods are played by the test: when the chord fires, which mod
// answers it, what the picker lists and opens, and who answers a shared hotkey.
#include "bus/calls.h"
#include "bus_test_support.h"
#include "menu_fixture.h"
#include "runtime/pad_chord.h"
#include "state/rt_state.h"

#include <cstring>
#include <ostream>

namespace mirel::testing {
namespace {

constexpr u16 view = 0x0020, dpad_down = 0x0002, l3 = 0x0040, r3 = 0x0080, a_button = 0x1000,
              x_button = 0x4000;
constexpr u16 chord = view | dpad_down;

// The other mod's entry function: what it was asked to do.
std::vector<std::string> g_entry_calls;
MIREL_MSABI i32 other_entry(u32 op, const char* name, u64 name_length, const u8*, u64, u8*, u64,
                            u64* output_length) {
    *output_length = 0;
    g_entry_calls.push_back(std::to_string(op) + " " + std::string(name, name_length));
    return bus::status::done;
}

struct OtherMod {
    std::string name = "mirel-other";
    std::string pad_chord = "View + DPadDown;600"; // empty: not published
    std::string pad_host = "4";                    // empty: not published
    std::string keys;                              // `menu_keys`; empty: not published
};

class PadChordTest : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_entry_calls.clear();
        // Another mod may join before this one starts: the bus lock needs the host's services.
        use_host_services();
        rt_state().bus_platform = &memory.platform();
        host().set_time_ms(10000);
    }
    // Starts this mod, with `other` on the bus before it when `other_first`.
    void start_with(const OtherMod& other, bool other_first) {
        if (other_first) join(other);
        start();
        if (!other_first) join(other);
        frame(0, 16); // the first election
        pad_lines();
    }
    void join(const OtherMod& o) {
        other_specs.clear();
        other_specs.push_back({bus::menu_kind, "menu", "Other"});
        if (!o.pad_host.empty())
            other_specs.push_back({bus::pad_kind, "pad_host", str(o.pad_host)});
        if (!o.pad_chord.empty())
            other_specs.push_back({bus::pad_kind, "pad_chord", str(o.pad_chord)});
        if (!o.keys.empty()) other_specs.push_back({6, "menu_keys", str(o.keys)});
        other_name = o.name;
        ASSERT_TRUE(attach_mod(other, memory, str(other_name), host().time_ms(), other_specs,
                               reinterpret_cast<u64>(&other_entry)));
    }
    // One tick with the pad's buttons, the other mod alive unless it stopped.
    void frame(u16 buttons, u64 ms) {
        if (other_alive) other.heartbeat(host().time_ms() + ms);
        pad_frame(buttons, ms);
    }
    void frame_keys(std::initializer_list<std::uint8_t> keys) {
        if (other_alive) other.heartbeat(host().time_ms() + 100);
        frame_with_keys(keys, 100);
    }
    // The "pad menu: " and "keys: " lines since the last call.
    std::vector<std::string> pad_lines() {
        std::vector<std::string> out;
        for (std::string& line : new_log_lines())
            if (line.rfind("pad menu: ", 0) == 0 || line.rfind("keys: ", 0) == 0)
                out.push_back(line);
        return out;
    }
    std::vector<std::string> view_rows() {
        std::vector<std::string> rows;
        menu::MenuView v;
        std::size_t open = menus().open_record().value_or(0);
        if (!menus().at(open).view(v)) return rows;
        for (const menu::ViewRow& r : v.rows)
            rows.push_back(std::string(r.label.view().data(), r.label.size()) + " | " +
                           std::string(r.value.view().data(), r.value.size()));
        return rows;
    }
    std::string open_title() {
        Optional<usize> open = menus().open_record();
        if (!open) return "(closed)";
        menu::MenuView v;
        menus().at(open.value()).view(v);
        return std::string(v.title.view().data(), v.title.size());
    }

    bus::Block& memory_block() { return *reinterpret_cast<bus::Block*>(memory.bytes(0)); }

    FakeBusMemory memory;
    bus::Attachment other;
    std::vector<bus::ExportSpec> other_specs;
    std::string other_name;
    bool other_alive = true;
};

// The hold, the once-per-press rule and the lift that does or does not end a press, with this
// mod the only one with a menu: a fired chord opens its menu, or closes it when open.
TEST_F(PadChordTest, TheChordFiresOnceWhenHeldForTheHoldTime) {
    struct Step {
        u64 ms; // since the previous step
        u16 buttons;
    };
    const std::string down = "pad menu: View + DPadDown down, game controls held back";
    const std::string held = "pad menu: View + DPadDown held 600 ms";
    const std::string opened = "pad menu: opened with View + DPadDown";
    const std::string closed = "pad menu: closed with View + DPadDown";
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::string> lines;
        bool open_after;
    };
    const Case cases[] = {
        {"599 ms does nothing", {{16, chord}, {300, chord}, {299, chord}}, {down}, false},
        {"600 ms opens once",
         {{16, chord}, {300, chord}, {300, chord}},
         {down, held, opened},
         true},
        {"held on, it stays once",
         {{16, chord}, {600, chord}, {16, chord}, {600, chord}, {2000, chord}},
         {down, held, opened},
         true},
        {"one button up for 100 ms is the same press",
         {{16, chord}, {600, chord}, {50, dpad_down}, {50, dpad_down}, {16, chord}, {700, chord}},
         {down, held, opened},
         true},
        {"up for 120 ms, it fires again and closes the menu",
         {{16, chord}, {600, chord}, {60, dpad_down}, {60, 0}, {16, chord}, {600, chord}},
         {down, held, opened, down, held, closed},
         false},
        {"one button alone is no chord", {{16, view}, {1000, view}}, {}, false},
    };
    start_with(OtherMod{.name = "mirel-nomenu"}, false);
    other.publish(nullptr, 0); // a mod without menus: this one is alone with menus
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame(0, 1000); // every button up long enough to end any press
        if (menus().any_open()) tap({vk_f10});
        frame(0, 1000);
        pad_lines();
        for (const Step& s : c.steps) frame(s.buttons, s.ms);
        EXPECT_EQ(pad_lines(), c.lines);
        EXPECT_EQ(menus().any_open(), c.open_after);
    }
}

// Which mod answers the chord, and with which chord: the host is the mod of the first menu
// export among the highest `pad_host` ranks, and every mod waits for the host's chord.
struct HostCase {
    const char* what;
    OtherMod other;
    bool other_first;
    u16 buttons; // held 600 ms
    std::vector<std::string> lines;
    std::string title; // what is open afterwards
};
const HostCase host_cases[] = {
    {"both at 4, this mod's menu first: it shows the picker",
     {},
     false,
     chord,
     {"pad menu: View + DPadDown down, game controls held back",
      "pad menu: View + DPadDown held 600 ms", "pad menu: picker with 2 mod menus"},
     "Mirel Mods"},
    {"both at 4, the other's menu first: nothing here",
     {},
     true,
     chord,
     {"pad menu: View + DPadDown down, game controls held back",
      "pad menu: View + DPadDown held 600 ms"},
     "(closed)"},
    {"a higher rank wins though later on the bus",
     {.pad_host = "+5"},
     false,
     chord,
     {"pad menu: View + DPadDown down, game controls held back",
      "pad menu: View + DPadDown held 600 ms"},
     "(closed)"},
    {"the host's chord and hold time are everyone's",
     {.pad_chord = "View + A;900"},
     true,
     view | a_button,
     {"pad menu: View + A down, game controls held back"},
     "(closed)"},
    {"a host without pad_chord means L3 + R3, which holds nothing back",
     {.pad_chord = ""},
     true,
     l3 | r3,
     {"pad menu: L3 + R3 held 600 ms"},
     "(closed)"},
    {"an unreadable pad_chord too", {.pad_chord = "View + Nose;600"}, true, chord, {}, "(closed)"},
};

void PrintTo(const HostCase& c, std::ostream* out) {
    *out << c.what;
}

class PadChordHost : public PadChordTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(PadChordHost, ChordAndAnswer) {
    const HostCase& c = GetParam();
    start_with(c.other, c.other_first);
    frame(c.buttons, 16);
    frame(c.buttons, 600);
    EXPECT_EQ(pad_lines(), c.lines);
    EXPECT_EQ(open_title(), c.title);
}
INSTANTIATE_TEST_SUITE_P(Cases, PadChordHost, ::testing::ValuesIn(host_cases));

TEST_F(PadChordTest, TheChoiceOfHostAndChordIsLoggedOnChange) {
    start_with({.pad_chord = "View + A;99999"}, true);
    // The line of the first election went with the start; a fresh election says nothing new.
    frame(0, 1000);
    EXPECT_TRUE(pad_lines().empty());
    other_alive = false;
    frame(0, 5000);
    frame(0, 1000);
    EXPECT_EQ(pad_lines(), std::vector<std::string>{"pad menu: this mod hosts the chord, View + "
                                                    "DPadDown held 600 ms (its menu moved first "
                                                    "on the bus for older mods)"});
}

// The picker's rows name each menu and its mod; a pick opens this mod's menu on the next tick,
// asks the other mod through its entry, or says the other mod is gone.
struct PickCase {
    const char* what;
    int row;
    u64 other_silent_ms; // since the other mod's last heartbeat, at the pick
    std::vector<std::string> calls;
    std::vector<std::string> lines;
    std::string title;
};
const PickCase pick_cases[] = {
    {"this mod's own", 0, 0, {}, {}, "Root"},
    {"the other mod's", 1, 0, {"3 menu"}, {}, "(closed)"},
    {"the other mod's, silent for 5 s",
     1,
     5000,
     {},
     {"pad menu: mirel-other didn't open its menu"},
     "(closed)"},
};

void PrintTo(const PickCase& c, std::ostream* out) {
    *out << c.what;
}

class PadChordPick : public PadChordTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PadChordPick, OpensTheChosenModsMenu) {
    const PickCase& c = GetParam();
    start_with({}, false);
    frame(chord, 16);
    frame(chord, 600);
    frame(0, 16);
    ASSERT_EQ(open_title(), "Mirel Mods");
    pad_lines();
    EXPECT_EQ(view_rows(),
              (std::vector<std::string>{"Keys Mod | mirel-keys-mod", "Other | mirel-other"}));
    for (int i = 0; i < c.row; ++i) {
        frame(dpad_down, 16);
        frame(0, 16);
    }
    if (c.other_silent_ms) {
        other_alive = false;
        host().set_time_ms(host().time_ms() + c.other_silent_ms);
    }
    frame(a_button, 16);
    frame(0, 16);
    frame(0, 16);
    EXPECT_EQ(g_entry_calls, c.calls);
    EXPECT_EQ(pad_lines(), c.lines);
    EXPECT_EQ(open_title(), c.title);
}
INSTANTIATE_TEST_SUITE_P(Cases, PadChordPick, ::testing::ValuesIn(pick_cases));

// F10 is every mod's first menu's hotkey unless bound otherwise: shared, it opens the picker
// once, at the mod whose `menu_keys` export comes first; a press is left only to a host that
// publishes the same key.
struct KeyCase {
    const char* what;
    OtherMod other;
    bool other_first;
    std::vector<std::string> lines; // at the election
    std::string title;              // after F10
};
const KeyCase key_cases[] = {
    {"this mod hosts the keys",
     {.keys = "F10"},
     false,
     {"keys: F10 opens the menus of mirel-keys-mod and mirel-other; it shows the picker"},
     "Mirel Mods"},
    {"the other mod hosts them",
     {.keys = "Ctrl+F5, F10"},
     true,
     {"keys: F10 opens the menus of mirel-other and mirel-keys-mod; it shows the picker"},
     "(closed)"},
    {"the host publishes another key", {.keys = "F9"}, true, {}, "Root"},
    {"an older mod publishes none", {}, true, {}, "Root"},
    {"another copy of this same mod is no other mod",
     {.name = "mirel-keys-mod", .keys = "F10"},
     true,
     {},
     "Root"},
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.what;
}

class SharedMenuKey : public PadChordTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SharedMenuKey, OpensOnePicker) {
    const KeyCase& c = GetParam();
    if (c.other_first) join(c.other);
    start();
    if (!c.other_first) join(c.other);
    frame(0, 16);
    std::vector<std::string> keys_lines;
    for (const std::string& line : pad_lines())
        if (line.rfind("keys: ", 0) == 0) keys_lines.push_back(line);
    EXPECT_EQ(keys_lines, c.lines);
    frame_keys({vk_f10});
    frame_keys({});
    EXPECT_EQ(open_title(), c.title);
    frame_keys({vk_f10}); // and closes it again
    frame_keys({});
    EXPECT_EQ(open_title(), "(closed)");
}
INSTANTIATE_TEST_SUITE_P(Cases, SharedMenuKey, ::testing::ValuesIn(key_cases));

// The hotkey host publishes F9 only: F10, shared by the other two, is left to nobody.
TEST_F(PadChordTest, APressIsLeftOnlyToAHostWithTheSameHotkey) {
    join({.keys = "F9"});
    bus::Attachment third;
    std::vector<bus::ExportSpec> specs = {{bus::menu_kind, "menu", "Third"},
                                          {6, "menu_keys", "F10"}};
    ASSERT_TRUE(attach_mod(third, memory, "mirel-third", host().time_ms(), specs));
    start();
    third.heartbeat(host().time_ms() + 16);
    frame(0, 16);
    EXPECT_EQ(pad_lines().back(), "keys: F10 opens the menus of mirel-third and mirel-keys-mod; "
                                  "each opens its own");
    frame_keys({vk_f10});
    EXPECT_EQ(open_title(), "Root");
}

// A menu opened while the chord's buttons are up still takes them as held: the chord that
// opened it may reach this mod a tick late (forwarded, or through another mod's picker).
TEST_F(PadChordTest, AMenuOpeningCountsTheChordsButtonsAsHeld) {
    start_with({}, false);
    frame_keys({vk_f10});
    new_log_lines();
    xinput.connect(0, {.buttons = dpad_down}); // the chord's button, seen only now
    frame_keys({});
    frame(0, 16);
    frame(dpad_down, 100); // pressed anew
    std::vector<std::string> moves;
    for (const std::string& line : new_log_lines())
        if (line == "menu: Down") moves.push_back(line);
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(PadChordTest, AHotkeyNoLongerSharedOpensThisModsMenuAgain) {
    start();
    join({.keys = "F10"});
    frame(0, 16);
    pad_lines();
    other.detach();
    frame(0, 1000);
    EXPECT_EQ(pad_lines(), std::vector<std::string>{"keys: F10 opens this mod's menu alone again"});
    frame_keys({vk_f10});
    EXPECT_EQ(open_title(), "Root");
}

// While a menu holds the controls and every mod knows forwarding, the host hands its buttons
// to the others; when that ends, one empty mask.
TEST_F(PadChordTest, TheHostForwardsItsButtonsWhileAMenuIsUp) {
    start_with({}, false);
    auto forwarded = [this] { return u16(memory_block().header.forwarded_pad & 0xFFFF); };
    frame_keys({vk_f10});
    frame_keys({});
    frame(x_button | dpad_down, 16);
    EXPECT_EQ(forwarded(), x_button | dpad_down);
    frame(x_button, 16);
    frame_keys({vk_f10}); // closed
    frame_keys({});
    frame(x_button, 100);
    frame(x_button, 400); // the hold after the close is over
    EXPECT_EQ(forwarded(), 0);
    memory_block().header.forwarded_pad = 0xABCD;
    frame(x_button, 16);
    EXPECT_EQ(memory_block().header.forwarded_pad, 0xABCDu) << "the empty mask went more than once";
}

TEST(PadChordPublished, TheChordAndHoldTimeAreReadFromTheExportsValue) {
    struct Case {
        const char* value;
        bool readable;
        u16 chord;
        u64 hold_ms;
    };
    const Case cases[] = {
        {"View + DPadDown;600", true, chord, 600},
        {"L3+R3;0", true, l3 | r3, 0},
        {"View + A;99999999999999999999", true, view | a_button, 5000},
        {"View + DPadDown", false, 0, 0},
        {"View + DPadDown;", false, 0, 0},
        {"View + DPadDown;6x", false, 0, 0},
        {"View;600", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Optional<PadChordReader::Published> p =
            PadChordReader::parse_published(Str::from_cstr(c.value));
        ASSERT_EQ(p.has_value(), c.readable);
        if (!c.readable) continue;
        EXPECT_EQ(p.value().chord, c.chord);
        EXPECT_EQ(p.value().hold_ms, c.hold_ms);
    }
}

} // namespace
} // namespace mirel::testing
