// The only answer to a broken invariant: report it and end the process.
#pragma once

#include "mirel/str.h"

namespace mirel::sys {

// A fixed buffer that never allocates: the fatal path may run because allocation failed.
// Text past its 511 bytes is dropped.
class FatalText {
  public:
    // Only the first byte is set: clearing the whole buffer would call memset, a host service.
    FatalText() { text_[0] = '\0'; }
    void add(Str s);
    void add_number(u64 n);
    const char* c_str() const { return text_; }
    Str view() const { return Str(text_, size_); }

  private:
    char text_[512];
    usize size_ = 0;
};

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
// For a failure whose source line means nothing to the reader (a check of the standard
// library inside a mod): the description says itself where it happened.
[[noreturn]] void fatal(Str description);

} // namespace mirel::sys

#define MIREL_FATAL(reason) ::mirel::sys::fatal_at(__FILE__, __LINE__, reason)
#define MIREL_CHECK(cond, reason)                                                                  \
    do {                                                                                           \
        if (!(cond)) [[unlikely]]                                                                  \
            MIREL_FATAL(reason);                                                                   \
    } while (0)
