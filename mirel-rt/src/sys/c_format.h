// The printf-style messages of the standard library's checks ("__n (which is %zu) >=
// this->size() (which is %zu)"), written into a fatal line without allocating.
#pragma once

#include "sys/fatal.h"

#include <cstdarg>

namespace mirel::sys {

// Knows what the library's messages use: `%s`, `%zu` and `%%`. Any other conversion is
// copied as written, with the rest of the format: its argument's size is unknown, so no
// later argument could be read safely.
void add_c_format(FatalText& out, const char* format, va_list args);

} // namespace mirel::sys
