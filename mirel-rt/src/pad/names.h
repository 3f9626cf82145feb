// Controller button names, chords and prompt labels.
#pragma once

#include "mirel/pad_button.h"
#include "sys/optional.h"
#include "sys/result.h"
#include "sys/string.h"

namespace mirel {

using PadChord = u16; // XInput button bits, at least two set

enum class ChordError : u8 { UnknownButton = 0, Trigger = 1, NamedTwice = 2, TooFew = 3 };
Str chord_error_text(ChordError error);

enum class PromptStyle : u8 { Default, PlayStation };

namespace pad {

u16 button_mask(PadButton button);
// The button's mask; compares a written name with the name table, skipping spaces, '-' and
// '_'. Empty when no name matches.
[[nodiscard]] Optional<u16> find_button(Str name);
bool is_trigger_name(Str name);

// Parses "View + DPadDown"; the error is the first one met, reading the parts in order.
Result<PadChord, ChordError> parse_chord(Str text);
void append_chord(String& out, PadChord chord);
String display_chord(PadChord chord);

Str prompt_label(PadButton button, PromptStyle style);

} // namespace pad
} // namespace mirel
