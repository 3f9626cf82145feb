/*
 * Converts gamepad button names to XInput masks, chord text to a combined mask and back, and
 * buttons to on-screen labels. Two orders are in use: the mask and label tables are indexed by
 * PadButton, while the name table has an order of its own for searching and display. A chord keeps
 * only its bits, so its text comes out in table order with display names, however it was written.
 */
#include "pad/names.h"

#include "sys/utf8.h"

namespace mirel {

namespace {

// Position is the PadButton value, and prompt_labels relies on the same order; change both
// together with the enum.
constexpr u16 button_masks[pad_button_count] = {
    0x0001, 0x0002, 0x0004, 0x0008, // DPadUp, DPadDown, DPadLeft, DPadRight
    0x1000, 0x2000, 0x4000, 0x8000, // A, B, X, Y
    0x0100, 0x0200,                 // LB, RB
    0x0010, 0x0020,                 // Menu, View
    0x0040, 0x0080,                 // L3, R3
};

struct ButtonNames {
    u16 mask;
    Str names[5]; // the first is the display name; unused entries are empty
};

// Names are tried row by row in this order, and a chord is shown in it.
constexpr ButtonNames button_names[] = {
    {0x0020, {"View", "Back", "Select", "Share", "Create"}},
    {0x0010, {"Menu", "Start", "Options"}},
    {0x0001, {"DPadUp", "Up", "DUp"}},
    {0x0002, {"DPadDown", "Down", "DDown"}},
    {0x0004, {"DPadLeft", "Left", "DLeft"}},
    {0x0008, {"DPadRight", "Right", "DRight"}},
    {0x0100, {"LB", "L1"}},
    {0x0200, {"RB", "R1"}},
    {0x0040, {"L3", "LS", "LeftThumb", "LeftStick"}},
    {0x0080, {"R3", "RS", "RightThumb", "RightStick"}},
    {0x1000, {"A", "Cross"}},
    {0x2000, {"B", "Circle"}},
    {0x4000, {"X", "Square"}},
    {0x8000, {"Y", "Triangle"}},
};

// Kept apart from the buttons so that a trigger in a chord gets its own error instead of an
// unknown name.
constexpr Str trigger_names[] = {"LT", "RT", "L2", "R2", "LeftTrigger", "RightTrigger"};

struct PromptLabels {
    Str default_style;
    Str playstation_style;
};

constexpr PromptLabels prompt_labels[pad_button_count] = {
    {"Up", "Up"},        {"Down", "Down"},   {"Left", "Left"},  {"Right", "Right"}, {"A", "Cross"},
    {"B", "Circle"},     {"X", "Square"},    {"Y", "Triangle"}, {"LB", "L1"},       {"RB", "R1"},
    {"Menu", "Options"}, {"View", "Create"}, {"LS", "L3"},      {"RS", "R3"},
};

constexpr bool is_separator(char c) {
    return c == ' ' || c == '-' || c == '_';
}

// "left thumb", "Left-Thumb" and "LEFT_THUMB" all name LeftThumb.
bool button_name_matches(Str written, Str table_name) {
    // Counts the table characters matched so far. For "d-pad up" against "DPadUp" the dash and
    // space are skipped and the count reaches 6, the full length.
    usize t = 0;
    for (char c : written) {
        if (is_separator(c)) continue;
        if (t == table_name.size() || ascii_lower(c) != ascii_lower(table_name[t])) return false;
        ++t;
    }
    // Rejects a mere beginning: "DPad" stops at 4 of 6.
    return t == table_name.size();
}

// Indexed by the value of ChordError, so the order must follow that enum.
constexpr Str chord_error_texts[] = {
    "unknown button (use A B X Y LB RB L3 R3 View Menu DPadUp/Down/Left/Right)",
    "triggers (LT / RT) can't be in a chord",
    "a button is named twice",
    "a chord needs at least two buttons",
};

} // namespace

Str chord_error_text(ChordError error) {
    auto index = static_cast<usize>(error);
    MIREL_CHECK(index < sizeof(chord_error_texts) / sizeof(chord_error_texts[0]),
                "chord error out of range");
    return chord_error_texts[index];
}

namespace pad {

u16 button_mask(PadButton button) {
    auto index = static_cast<usize>(button);
    MIREL_CHECK(index < pad_button_count, "pad button out of range");
    return button_masks[index];
}

Optional<u16> find_button(Str name) {
    for (const ButtonNames& row : button_names) {
        for (Str candidate : row.names) {
            // Unused names end the row. They must not be compared, because empty text equals an
            // empty name and "A+" would then find View.
            if (candidate.empty()) break;
            if (button_name_matches(name, candidate)) return row.mask;
        }
    }
    return {};
}

bool is_trigger_name(Str name) {
    for (Str trigger : trigger_names)
        if (button_name_matches(name, trigger)) return true;
    return false;
}

Result<PadChord, ChordError> parse_chord(Str text) {
    u16 chord = 0;
    usize buttons = 0;
    usize start = 0;
    for (;;) {
        usize plus = text.find('+', start);
        Str part = utf8::trim(text.substr(start, plus == Str::npos ? Str::npos : plus - start));
        // Tested before the button lookup, which has no trigger names and would report an unknown
        // button.
        if (is_trigger_name(part)) return ChordError::Trigger;
        // An empty part matches no name, so "A+" is an unknown button.
        Optional<u16> mask = find_button(part);
        if (!mask) return ChordError::UnknownButton;
        // Compares masks, not spellings, so "A+Cross" is a repeat: both are 0x1000.
        if (chord & mask.value()) return ChordError::NamedTwice;
        chord = u16(chord | mask.value());
        ++buttons;
        if (plus == Str::npos) break;
        start = plus + 1;
    }
    // Repeats have been refused, so the count equals the number of bits set. Blank text never gets
    // here; it fails above as an unknown button.
    if (buttons < 2) return ChordError::TooFew;
    return chord;
}

// Walks the name table and not the bits in order, so 0x1100 prints "LB + A". Bits without a row
// are skipped, and a chord of 0 appends nothing.
void append_chord(String& out, PadChord chord) {
    bool first = true;
    for (const ButtonNames& row : button_names) {
        if (!(chord & row.mask)) continue;
        if (!first) out.append(" + ");
        out.append(row.names[0]);
        first = false;
    }
}

String display_chord(PadChord chord) {
    String out;
    append_chord(out, chord);
    return out;
}

Str prompt_label(PadButton button, PromptStyle style) {
    auto index = static_cast<usize>(button);
    MIREL_CHECK(index < pad_button_count, "pad button out of range");
    const PromptLabels& labels = prompt_labels[index];
    // Every style other than PlayStation gets the default label: L3 shows as "LS" there and as
    // "L3" for PlayStation.
    return style == PromptStyle::PlayStation ? labels.playstation_style : labels.default_style;
}

} // namespace pad
} // namespace mirel
