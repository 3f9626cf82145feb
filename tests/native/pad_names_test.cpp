// Controller button names, chords and prompt labels.
#include "module_fixture.h"

#include "pad/names.h"

#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

std::string text(Str s) {
    return std::string(s.data(), s.size());
}

class PadNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

TEST_F(PadNamesTest, ButtonMasks) {
    // Indexed by PadButton value, whose order is neither that of the mask bits nor that of
    // displayed chords: index 4 is 0x1000 (A) and index 10 is 0x0010 (Menu). The prompt label
    // table at the end of the tests uses the same index order, so a change to the enum's order
    // affects both.
    const u16 expected[pad_button_count] = {0x0001, 0x0002, 0x0004, 0x0008, 0x1000, 0x2000, 0x4000,
                                            0x8000, 0x0100, 0x0200, 0x0010, 0x0020, 0x0040, 0x0080};
    for (usize i = 0; i < pad_button_count; ++i)
        EXPECT_EQ(pad::button_mask(PadButton(i)), expected[i]) << i;
}

// Every name of every row, each written in a few of the ways players write them.
TEST_F(PadNamesTest, FindsEveryButtonNameIgnoringCaseAndSeparators) {
    // Spaces, hyphens and underscores are ignored wherever they stand, at the ends too: "--R-3--"
    // is read as R3 and gives 0x0080.
    const std::pair<u16, std::vector<const char*>> rows[] = {
        {0x0020, {"View", "Back", "Select", "Share", "Create", "vIEW"}},
        {0x0010, {"Menu", "Start", "Options", "OPTIONS"}},
        {0x0001, {"DPadUp", "Up", "DUp", "d-pad up", "D_PAD_UP", "d up"}},
        {0x0002, {"DPadDown", "Down", "DDown", "dpad down"}},
        {0x0004, {"DPadLeft", "Left", "DLeft", "d-left"}},
        {0x0008, {"DPadRight", "Right", "DRight", " right "}},
        {0x0100, {"LB", "L1", "l b"}},
        {0x0200, {"RB", "R1", "r_1"}},
        {0x0040, {"L3", "LS", "LeftThumb", "LeftStick", "left thumb", "Left-Thumb", "LEFT_THUMB"}},
        {0x0080, {"R3", "RS", "RightThumb", "RightStick", "right stick", "--R-3--"}},
        {0x1000, {"A", "Cross", "a"}},
        {0x2000, {"B", "Circle"}},
        {0x4000, {"X", "Square", "x"}},
        {0x8000, {"Y", "Triangle", "TRIANGLE"}},
    };
    for (const auto& [mask, names] : rows) {
        for (const char* name : names) {
            Optional<u16> found = pad::find_button(Str::from_cstr(name));
            EXPECT_TRUE(found.has_value()) << name;
            // No button has mask 0, so a name that isn't found fails here as well, without reading
            // an empty Optional.
            EXPECT_EQ(found.value_or(0), mask) << name;
        }
    }
    // A name must match whole, so "Lef" and "LeftThumbs" both miss, and text made only of
    // separators names nothing. Tabs, no-break spaces and fullwidth letters are not ignored or
    // folded. The literal with the no-break space is split because "\xA0" followed directly by 3
    // would be read as one longer hex escape.
    for (const char* name : {"", " ", "-_-", "LeftThumbs", "Lef", "DPad", "Home", "\tA",
                             "L\xC2\xA0"
                             "3",
                             "\xEF\xBC\xA1" /* fullwidth A */}) {
        EXPECT_FALSE(pad::find_button(Str::from_cstr(name)).has_value()) << name;
    }
}

TEST_F(PadNamesTest, TriggerNames) {
    // Trigger names follow the same loose spelling as button names but are recognised apart from
    // them, which lets parse_chord answer Trigger instead of UnknownButton.
    for (const char* name : {"LT", "RT", "L2", "R2", "LeftTrigger", "RightTrigger", "left trigger",
                             "right-trigger", "l t"})
        EXPECT_TRUE(pad::is_trigger_name(Str::from_cstr(name))) << name;
    for (const char* name : {"LB", "L3", "Left", "Trigger", ""})
        EXPECT_FALSE(pad::is_trigger_name(Str::from_cstr(name))) << name;
}

TEST_F(PadNamesTest, ParsesChordsAndShowsThemInTableOrder) {
    // A chord is the OR of its buttons' masks, so the order and spelling typed are lost:
    // "Start+Select" is 0x0010 | 0x0020 = 0x0030 and shows as "View + Menu". The display order is
    // its own, with View and Menu first and A B X Y last. Unlike find_button alone, the chord
    // parser accepts a tab beside the plus sign.
    const std::pair<const char*, std::pair<u16, const char*>> cases[] = {
        {"L3+R3", {0x00C0, "L3 + R3"}},
        {"r3 + left stick", {0x00C0, "L3 + R3"}},
        {"View+DPadDown", {0x0022, "View + DPadDown"}},
        {"down+back", {0x0022, "View + DPadDown"}},
        {" LEFT_THUMB +\tRight-Thumb ", {0x00C0, "L3 + R3"}},
        {"Triangle+Square+Circle+Cross", {0xF000, "A + B + X + Y"}},
        {"Start+Select", {0x0030, "View + Menu"}},
        {"L1+R1+A", {0x1300, "LB + RB + A"}},
        {"up+down+left+right", {0x000F, "DPadUp + DPadDown + DPadLeft + DPadRight"}},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        Result<PadChord, ChordError> parsed = pad::parse_chord(Str::from_cstr(value));
        ASSERT_TRUE(parsed.ok()) << text(chord_error_text(parsed.error()));
        PadChord chord = parsed.value();
        EXPECT_EQ(chord, expected.first);
        EXPECT_EQ(text(pad::display_chord(chord)), expected.second);
    }
    // 0xF3FF is all 14 buttons at once, which pins the complete display order; bits 0x0400 and
    // 0x0800 belong to no button.
    EXPECT_EQ(text(pad::display_chord(0xF3FF)),
              "View + Menu + DPadUp + DPadDown + DPadLeft + DPadRight + LB + RB + L3 + R3 + A "
              "+ B + X + Y");
    // append_chord adds to what the string already holds and puts in no separator, so the space
    // comes from the caller's text.
    String appended("chord ");
    pad::append_chord(appended, 0x0022);
    EXPECT_EQ(text(appended), "chord View + DPadDown");
}

TEST_F(PadNamesTest, RejectsBadChordsWithTheFirstError) {
    // Duplicates are judged by button, not by spelling, so "A+Cross" is NamedTwice. An empty part,
    // as in "A+" or "A++B", is an unknown button, and a comma doesn't split parts. The count comes
    // last: "LB+LT" names only one usable button yet reports Trigger, not TooFew.
    const std::pair<const char*, ChordError> cases[] = {
        {"A", ChordError::TooFew},
        {"Cross", ChordError::TooFew},
        {"LB+LT", ChordError::Trigger},
        {"left trigger+A", ChordError::Trigger},
        {"A+Cross", ChordError::NamedTwice},
        {"A+a", ChordError::NamedTwice},
        {"A+", ChordError::UnknownButton},
        {"+A", ChordError::UnknownButton},
        {"A++B", ChordError::UnknownButton},
        {"", ChordError::UnknownButton},
        {"A,B", ChordError::UnknownButton},
        // Parts are read in order; the first error wins.
        {"A+Foo+LT", ChordError::UnknownButton},
        {"A+LT+Foo", ChordError::Trigger},
        {"A+A+LT", ChordError::NamedTwice},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        Result<PadChord, ChordError> parsed = pad::parse_chord(Str::from_cstr(value));
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), expected);
    }
}

TEST_F(PadNamesTest, ChordErrorTexts) {
    EXPECT_EQ(text(chord_error_text(ChordError::UnknownButton)),
              "unknown button (use A B X Y LB RB L3 R3 View Menu DPadUp/Down/Left/Right)");
    EXPECT_EQ(text(chord_error_text(ChordError::Trigger)),
              "triggers (LT / RT) can't be in a chord");
    EXPECT_EQ(text(chord_error_text(ChordError::NamedTwice)), "a button is named twice");
    EXPECT_EQ(text(chord_error_text(ChordError::TooFew)), "a chord needs at least two buttons");
}

// Whatever chord is shown must read back as the same chord.
TEST_F(PadNamesTest, EveryChordDisplayReadsBack) {
    u16 all = 0;
    for (usize i = 0; i < pad_button_count; ++i) all = u16(all | pad::button_mask(PadButton(i)));
    ASSERT_EQ(all, 0xF3FF);
    // Each bit of subset is a PadButton index, not a mask bit: 0x0011 picks indexes 0 and 4,
    // giving 0x0001 | 0x1000 = 0x1001, DPadUp with A. Of the 16384 subsets, the empty one and the
    // 14 single buttons are skipped, since parse_chord refuses fewer than two buttons.
    for (u32 subset = 0; subset < (1u << pad_button_count); ++subset) {
        if (__builtin_popcount(subset) < 2) continue;
        u16 mask = 0;
        for (usize i = 0; i < pad_button_count; ++i)
            if (subset & (1u << i)) mask = u16(mask | pad::button_mask(PadButton(i)));
        String shown = pad::display_chord(mask);
        Result<PadChord, ChordError> back = pad::parse_chord(shown);
        // ASSERT rather than EXPECT: the value may be read only after a successful parse, and the
        // loop stops at the first bad chord instead of reporting thousands.
        ASSERT_TRUE(back.ok()) << text(shown);
        ASSERT_EQ(back.value(), mask) << text(shown);
    }
}

TEST_F(PadNamesTest, PromptLabelsInBothStyles) {
    // In PadButton order, Default label first, then PlayStation. Prompt labels differ from chord
    // text: the Default stick labels are LS and RS where display_chord writes L3 and R3, and the
    // directions lose their DPad prefix.
    const std::pair<const char*, const char*> expected[pad_button_count] = {
        {"Up", "Up"},   {"Down", "Down"}, {"Left", "Left"},    {"Right", "Right"},
        {"A", "Cross"}, {"B", "Circle"},  {"X", "Square"},     {"Y", "Triangle"},
        {"LB", "L1"},   {"RB", "R1"},     {"Menu", "Options"}, {"View", "Create"},
        {"LS", "L3"},   {"RS", "R3"},
    };
    for (usize i = 0; i < pad_button_count; ++i) {
        EXPECT_EQ(text(pad::prompt_label(PadButton(i), PromptStyle::Default)), expected[i].first);
        EXPECT_EQ(text(pad::prompt_label(PadButton(i), PromptStyle::PlayStation)),
                  expected[i].second);
    }
}

} // namespace
} // namespace mirel::testing
