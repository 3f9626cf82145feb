#include "log/log.h"

#include "state/rt_state.h"
#include "sys/escape.h"
#include "sys/fatal.h"
#include "win32/clock.h"

namespace mirel::log {
namespace {

constexpr u32 generic_write = 0x40000000;
constexpr u32 share_all = 7;
constexpr u32 create_always = 2;
constexpr u32 normal_file = 0x80;

void fatal_sink(const char* line) {
    write_fatal(line);
}

// "[{seconds:>6}.{millis:03}] {message}\r\n"
void format_file_line(String& out, u64 elapsed_ms, Str message) {
    format_into(out, "[{:>6}.{:03}] ", elapsed_ms / 1000, elapsed_ms % 1000);
    append_escaped(out, message);
    out.append("\r\n");
}

LogFile& the_log() {
    return rt_state().log;
}

} // namespace

void LogFile::open(const char16_t* path) {
    Handle fresh = nullptr;
    bool created = false;
    if (path) {
        fresh = link::create_file(path, generic_write, share_all, create_always, normal_file);
        created = handle_opened(fresh);
    }
    {
        HeldLock guard(*this);
        start_ms_ = clock::now_ms();
        if (open_) link::close_handle(handle_);
        __atomic_store_n(&open_, created, __ATOMIC_RELEASE);
        handle_ = created ? fresh : nullptr;
    }
    sys::set_fatal_sink(&fatal_sink);
}

LogFile::HeldLock::HeldLock(LogFile& log) : log_(log), me_(link::current_thread_id()) {
    link::lock(&log_.lock_word_);
    __atomic_store_n(&log_.holder_, me_, __ATOMIC_RELAXED);
}

LogFile::HeldLock::~HeldLock() {
    // Noted as held until the unlock has returned (an unlock that fails is fatal, and the
    // fatal path must still see the lock as its own), then cleared only if no other thread
    // has taken the lock since.
    link::unlock(&log_.lock_word_);
    u32 expected = me_;
    __atomic_compare_exchange_n(&log_.holder_, &expected, 0u, false, __ATOMIC_RELAXED,
                                __ATOMIC_RELAXED);
}

bool LogFile::held_by_this_thread() const {
    return __atomic_load_n(&holder_, __ATOMIC_RELAXED) == link::current_thread_id();
}

void LogFile::abandon_file() {
    link::close_handle(handle_);
    __atomic_store_n(&open_, false, __ATOMIC_RELEASE);
    handle_ = nullptr;
}

void LogFile::write_line(Str message) {
    // The debugger's copy is the file's line behind a prefix, so both are one text.
    constexpr Str debug_prefix = "mirel: ";
    String debug;
    debug.reserve(debug_prefix.size() + message.size() + 24);
    debug.append(debug_prefix);
    {
        HeldLock guard(*this);
        u64 now = clock::now_ms();
        format_file_line(debug, clock::elapsed(now, start_ms_), message);
        if (open_) {
            Str line = debug.view().drop(debug_prefix.size());
            u32 written = 0;
            bool ok = link::write_file(handle_, line.data(), u32(line.size()), &written);
            // A failed or short write abandons the file for the rest of the run.
            if (ok && written == line.size())
                link::flush_file(handle_);
            else
                abandon_file();
        }
    }
    link::debug_output(debug.c_str());
}

void LogFile::write_fatal(const char* text) {
    char buffer[512];
    usize n = 0;
    while (text[n] && n < sizeof(buffer) - 1) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
    link::debug_output(buffer);
    // A fatal error raised while this thread holds the lock (a missing service, a failed
    // check while a line is written) must not wait for it: the line stays in the debugger.
    if (held_by_this_thread()) return;
    HeldLock guard(*this);
    if (open_) {
        u32 written = 0;
        link::write_file(handle_, buffer, u32(n), &written);
        link::flush_file(handle_);
    }
}

void open(const char16_t* path) {
    the_log().open(path);
}
bool is_open() {
    return the_log().is_open();
}
void write_line(Str message) {
    the_log().write_line(message);
}
void write_fatal(const char* text) {
    the_log().write_fatal(text);
}

} // namespace mirel::log
