// Decimal text to the nearest 32-bit float, correctly rounded, without the C runtime.
#pragma once

#include "sys/result.h"

namespace mirel::config {

// Optional sign, digits with an optional point and fraction, optional exponent, or inf /
// infinity / nan in any case; ties round to even. No white space is skipped. A value beyond
// the float range gives an infinity, one below half the smallest gives zero; a text that is
// not such a number is an invalid argument.
Result<float> parse_float(Str text);

} // namespace mirel::config
