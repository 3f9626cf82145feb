// The log: one line per event, to the log file (when open) and to the debugger output.
#pragma once

#include "sys/format.h"

namespace mirel::log {

// Opens `path` (NUL-terminated UTF-16) as the log file, replacing any file there, or closes
// the log file when `path` is null. Restarts the time column either way.
void open(const char16_t* path);
bool is_open();

void write_line(Str message);

template <typename... Args>
void write(Str tmpl, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        write_line(tmpl);
    } else {
        String message = format(tmpl, args...);
        write_line(message);
    }
}

// The raw path of the fatal handler: no time column, no prefix, at most 511 bytes.
void write_fatal(const char* text);

// Forgets the open file without closing it (a fresh copy of the module, for tests).
void reset_for_tests();

} // namespace mirel::log
