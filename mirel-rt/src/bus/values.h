// Values carried by bus events, call arguments and call results: a sequence of tagged values
// with nothing between them and no count.
#pragma once

#include "mirel/bus_value.h"

namespace mirel::bus {

// Appends the encoding of every value; a text longer than 65535 bytes is cut back to a whole
// character.
void encode(Vec<u8>& out, const Vec<Value>& values);
void encode_one(Vec<u8>& out, const Value& value);

inline constexpr Str invalid_values_text = "not a valid value sequence";

// The whole sequence, or `InvalidArgument`: an unknown tag, data shorter than its tag needs or
// a text that is not UTF-8 makes all of it invalid.
Result<Vec<Value>> decode(const u8* bytes, usize size);

} // namespace mirel::bus
