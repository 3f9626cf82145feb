#include "log/log.h"

#include "sys/fatal.h"
#include "sys/link.h"
#include "win32/clock.h"

namespace mirel::log {
namespace {

constexpr u32 generic_write = 0x40000000;
constexpr u32 share_all = 7;
constexpr u32 create_always = 2;
constexpr u32 normal_file = 0x80;

struct LogState {
    u64 lock_word = 0;
    u32 holder = 0; // the thread id of the lock's holder, 0 when free
    bool open = false;
    Handle handle = nullptr;
    u64 start_ms = 0;
};
constinit LogState g_log;

// The log lock, with its holder noted: a fatal error raised while this thread holds the
// lock (a missing service, a failed check while a line is written) must not wait for it.
class LogLock {
  public:
    LogLock() : me_(link::current_thread_id()) {
        link::lock(&g_log.lock_word);
        __atomic_store_n(&g_log.holder, me_, __ATOMIC_RELAXED);
    }
    ~LogLock() {
        link::unlock(&g_log.lock_word);
        // Only if no other thread has taken the lock since.
        u32 expected = me_;
        __atomic_compare_exchange_n(&g_log.holder, &expected, 0u, false, __ATOMIC_RELAXED,
                                    __ATOMIC_RELAXED);
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

  private:
    u32 me_;
};

bool held_by_this_thread() {
    return __atomic_load_n(&g_log.holder, __ATOMIC_RELAXED) == link::current_thread_id();
}

void fatal_sink(const char* line) {
    write_fatal(line);
}

// "[{seconds:>6}.{millis:03}] {message}\r\n"
void format_file_line(String& out, u64 elapsed_ms, Str message) {
    format_into(out, "[{:>6}.{:03}] ", elapsed_ms / 1000, elapsed_ms % 1000);
    out.append(message);
    out.append("\r\n");
}

} // namespace

void open(const char16_t* path) {
    Handle fresh = nullptr;
    bool created = false;
    if (path) {
        fresh = link::create_file(path, generic_write, share_all, create_always, normal_file);
        created = handle_opened(fresh);
    }
    {
        LogLock guard;
        g_log.start_ms = clock::now_ms();
        if (g_log.open) link::close_handle(g_log.handle);
        g_log.open = created;
        g_log.handle = created ? fresh : nullptr;
    }
    sys::set_fatal_sink(&fatal_sink);
}

bool is_open() {
    return g_log.open;
}

void write_line(Str message) {
    String line;
    line.reserve(message.size() + 24);
    {
        LogLock guard;
        u64 now = clock::now_ms();
        format_file_line(line, now > g_log.start_ms ? now - g_log.start_ms : 0, message);
        if (g_log.open) {
            u32 written = 0;
            bool ok = link::write_file(g_log.handle, line.c_str(), u32(line.size()), &written);
            if (ok && written == line.size()) {
                link::flush_file(g_log.handle);
            } else {
                // A failed or short write abandons the file for the rest of the run.
                link::close_handle(g_log.handle);
                g_log.open = false;
                g_log.handle = nullptr;
            }
        }
    }
    String debug("mirel: ");
    debug.reserve(line.size() + 8);
    for (char c : line.view())
        if (c != '\0') debug.push(c);
    link::debug_output(debug.c_str());
}

void write_fatal(const char* text) {
    char buffer[512];
    usize n = 0;
    while (text[n] && n < sizeof(buffer) - 1) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
    link::debug_output(buffer);
    if (held_by_this_thread()) return;
    LogLock guard;
    if (g_log.open) {
        u32 written = 0;
        link::write_file(g_log.handle, buffer, u32(n), &written);
        link::flush_file(g_log.handle);
    }
}

void reset_for_tests() {
    g_log = LogState{};
}

} // namespace mirel::log
