// UTF-8 checks and conversions; paths handed to Windows are UTF-16.
#pragma once

#include "sys/optional.h"
#include "sys/string.h"

namespace mirel::utf8 {

bool valid(Str bytes);

// Invalid sequences become U+FFFD, one per maximal invalid subpart.
String decode_lossy(Str bytes);

struct Decoded {
    u32 scalar;
    usize length; // bytes of its encoding, 1 to 4
};
// The scalar value whose encoding starts at `pos`; empty when the bytes there are not a
// complete, shortest-form encoding of one, or when `pos` is at the end.
[[nodiscard]] Optional<Decoded> decode(Str text, usize pos);
void append_scalar(String& out, u32 scalar);

// NUL-terminated UTF-16; invalid UTF-8 becomes U+FFFD.
Vec<char16_t> to_utf16(Str text);
void append_utf16(Vec<char16_t>& out, Str text);
String from_utf16(const char16_t* text, usize count);

// Unicode white space (the White_Space property), as trimmed by the configuration readers.
bool is_space(u32 scalar);
Str trim(Str text);

} // namespace mirel::utf8
