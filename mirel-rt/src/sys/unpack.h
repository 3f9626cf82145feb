// Unpacking of the module's packed resources: a byte-oriented LZ77 stream.
//
// The stream is a sequence of items, read until the input ends:
//   0x00..0x7F  c       literals: the next c + 1 bytes are copied as they stand
//   0x80..0xFF  c, d..  a copy of (c & 0x7F) + 3 bytes from `distance` bytes back, where
//                       d < 0x80 gives distance d + 1 and d >= 0x80 is followed by one more
//                       byte e giving distance ((d & 0x7F) << 8 | e) + 1
// A distance may reach past the output's start into the text given as the dictionary (its
// last byte is one back from the first output byte); a copy may overlap what it writes.
#pragma once

#include "sys/result.h"
#include "sys/str.h"

namespace mirel::unpack {

inline constexpr usize min_copy = 3;
inline constexpr usize max_copy = 0x7F + min_copy;
inline constexpr usize max_literals = 0x80;
inline constexpr usize max_distance = 0x8000;

// Fills exactly `out_size` bytes at `out` from `packed`. A stream that is cut short, reaches
// before its dictionary, or gives more or fewer bytes than `out_size` is an error; nothing is
// read or written outside `packed`, `dictionary` and the `out_size` bytes at `out`.
Status into(Str packed, Str dictionary, char* out, usize out_size);

} // namespace mirel::unpack
