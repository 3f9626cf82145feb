// The only answer to a broken invariant: report it and end the process.
#pragma once

namespace mirel::sys {

// Where the fatal line goes besides the debugger output (the log file, once open).
using FatalSink = void (*)(const char* line);
void set_fatal_sink(FatalSink sink);

[[noreturn]] void fatal_at(const char* file, int line, const char* reason);

} // namespace mirel::sys

#define MIREL_FATAL(reason) ::mirel::sys::fatal_at(__FILE__, __LINE__, reason)
#define MIREL_CHECK(cond, reason)                                                                  \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            MIREL_FATAL(reason);                                                                   \
    } while (0)
