// The mod's log: one line per call, in the mod's own log file, with the time in front. Lines
// are formatted as `format` does: `mirel::log::write("seen {} of {}", n, total)`.
#pragma once

#include "mirel/format.h"

namespace mirel::log {

// Control characters in the message (a line break in a configuration value, say) are written
// escaped, so that one call is always one line of the log.
void write_line(Str message);

template <typename... Args>
void write(Str tmpl, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        write_line(tmpl);
    } else {
        // Room for most lines at once, rather than grown a few bytes at a time.
        String message;
        message.reserve(tmpl.size() + 32);
        format_into(message, tmpl, args...);
        write_line(message);
    }
}

} // namespace mirel::log
