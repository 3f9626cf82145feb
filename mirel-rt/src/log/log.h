// The log: one line per event, to the log file (when open) and to the debugger output.
#pragma once

#include "mirel/log.h"
#include "sys/link.h"

namespace mirel::log {

// The open log file and the start of its time column, under the log's own lock.
class LogFile {
  public:
    void open(const char16_t* path);
    bool is_open() const { return __atomic_load_n(&open_, __ATOMIC_ACQUIRE); }
    void write_line(Str message);
    void write_fatal(const char* text);

  private:
    // The log lock with its holder noted, so that the fatal path can tell it holds it.
    class HeldLock {
      public:
        explicit HeldLock(LogFile& log);
        ~HeldLock();
        HeldLock(const HeldLock&) = delete;
        HeldLock& operator=(const HeldLock&) = delete;

      private:
        LogFile& log_;
        u32 me_;
    };

    bool held_by_this_thread() const;
    void abandon_file();

    u64 lock_word_ = 0;
    u32 holder_ = 0; // the thread id of the lock's holder, 0 when free
    bool open_ = false;
    Handle handle_ = nullptr;
    u64 start_ms_ = 0;
};

// Opens `path` (NUL-terminated UTF-16) as the log file, replacing any file there, or closes
// the log file when `path` is null. Restarts the time column either way.
void open(const char16_t* path);
bool is_open();

// The raw path of the fatal handler: no time column, no prefix, at most 511 bytes.
void write_fatal(const char* text);

} // namespace mirel::log
