// Full Unicode upper-casing of one scalar: most map to one scalar, a few to several
// (U+00DF sharp s becomes "SS").
#pragma once

#include "sys/string.h"

namespace mirel::sys {

void append_upper(String& out, u32 scalar);

} // namespace mirel::sys
