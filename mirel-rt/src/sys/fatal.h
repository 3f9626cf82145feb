// The only answer to a broken invariant: report it and end the process.
#pragma once

namespace mirel::sys {

// Where the fatal line goes besides the debugger output (the log file, once open).
using FatalSink = void (*)(const char* line);

class FatalRoute {
  public:
    void set(FatalSink sink) { __atomic_store_n(&sink_, sink, __ATOMIC_RELEASE); }
    FatalSink sink() const { return __atomic_load_n(&sink_, __ATOMIC_ACQUIRE); }
    // True when this copy had already begun reporting a fatal error.
    bool begin_report() { return __atomic_exchange_n(&reporting_, true, __ATOMIC_ACQ_REL); }

  private:
    FatalSink sink_ = nullptr;
    bool reporting_ = false;
};

void set_fatal_sink(FatalSink sink);

[[noreturn]] void fatal_at(const char* file, int line, const char* reason);

} // namespace mirel::sys

#define MIREL_FATAL(reason) ::mirel::sys::fatal_at(__FILE__, __LINE__, reason)
#define MIREL_CHECK(cond, reason)                                                                  \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            MIREL_FATAL(reason);                                                                   \
    } while (0)
