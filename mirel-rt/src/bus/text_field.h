// Texts in the block's fixed-width fields: read up to the first zero byte or the full width,
// written cut back to a whole UTF-8 character with the rest zeroed.
#pragma once

#include "sys/str.h"

namespace mirel::bus {

// Empty when the bytes are not valid UTF-8 (another mod's broken write, or a foreign block).
Str read_field(const char* field, usize width);

// `text` cut to at most `limit` bytes without splitting a character.
Str cut_at_character(Str text, usize limit);

// A name a mod gives an export, a command or an event: 1 to 47 bytes of UTF-8 without NUL, so
// that it reads back from its field as it was given.
bool valid_name(Str text);
inline constexpr Str bad_event_name_text = "an event name is 1 to 47 bytes of UTF-8";

// Writes at most `width` - 1 bytes, so that the field always ends in a zero.
void write_field(char* field, usize width, Str text);

template <usize N>
Str read_field(const char (&field)[N]) {
    return read_field(field, N);
}
template <usize N>
void write_field(char (&field)[N], Str text) {
    write_field(field, N, text);
}

} // namespace mirel::bus
