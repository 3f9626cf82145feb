// The stand-in host: fills a module's link table with real services and calls its entry
// points, with a clock, thread ids and files that tests control.
#pragma once

#include "host/link_layout.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Host {
  public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The one host of this process; services reach it from their plain callbacks.
    static Host& current();

    // Fills every service slot, magic-independent fields and the ready word of `link`.
    void fill_link(unsigned char* link, std::uint16_t index = 0, std::uint16_t count = 1,
                   bool ready = true);
    static void set_host_config(unsigned char* link, std::string_view text);
    static void set_build_stamp(unsigned char* link, std::uint32_t stamp);
    static void set_game_base(unsigned char* link, std::uint64_t base);
    static void set_game_input(unsigned char* link, void* routine);

    // Clock: the performance counter runs at 10 MHz over a time the test sets.
    void set_time_ms(std::uint64_t ms) { time_us_.store(ms * 1000); }
    void advance_ms(std::uint64_t ms) { time_us_.fetch_add(ms * 1000); }
    void advance_us(std::uint64_t us) { time_us_.fetch_add(us); }
    std::uint64_t time_ms() const { return time_us_.load() / 1000; }
    // The next clock read blocks until release_clock(): holds a tick in progress.
    void hold_next_clock_read();
    void release_clock();
    bool clock_is_held_by_a_caller() const { return clock_waiters_.load() > 0; }

    // Thread ids: a calling thread may pretend to be another.
    static void set_thread_id_for_this_thread(std::uint32_t id);
    static std::uint32_t real_thread_id();

    // The directory that holds the game's executable, with a trailing separator, and the
    // executable's full path as GetModuleFileNameW reports it.
    const std::string& game_dir() const { return game_dir_; }
    // Moves the game to a new, empty folder (and removes the old one where it can: on Windows
    // a file that a loaded module still holds open keeps its folder alive).
    void renew_game_dir();
    void set_exe_path_override(std::u16string path) { exe_path_override_ = std::move(path); }
    const std::u16string& exe_path() const;

    // Debugger output, one entry per OutputDebugStringA call.
    std::vector<std::string> debug_output() const;
    void clear_debug_output();
    void set_echo_debug_output(bool on) { echo_ = on; }

    // Counters.
    std::uint64_t allocations() const { return allocations_.load(); }
    std::uint64_t frees() const { return frees_.load(); }
    std::uint64_t sleep_calls() const { return sleeps_.load(); }
    // Reads of the performance counter.
    std::uint64_t clock_reads() const { return clock_reads_.load(); }
    void reset_counters();

    // File writes (reads) fail once this many more writes (reads) have succeeded (-1: never).
    void fail_writes_after(long count) { writes_left_.store(count); }
    void fail_reads_after(long count) { reads_left_.store(count); }
    // Every FlushFileBuffers fails, as when the disk reports a write it had taken in too late.
    void fail_flushes(bool fail) { flushes_fail_.store(fail); }
    bool flushes_fail() const { return flushes_fail_.load(); }
    // A file or folder of the game folder ("mods/x", "mods/x/store.txt") that refuses to be
    // written, created, replaced or deleted, with everything below it, until made writable
    // again: a read-only folder or a full disk, also for a test program running as root.
    void set_writable(const std::string& game_relative_path, bool writable);
    void make_all_writable();
    // Whether writing to `path` (a full path as the module names it) is refused.
    bool write_refused(const char16_t* path) const;

    // Service implementations, called by the platform's callbacks.
    void* allocate(std::size_t size);
    void* reallocate(void* p, std::size_t size);
    void release(void* p);
    void sleep(std::uint32_t ms);
    void record_debug_output(const char* text);
    bool consume_write_budget();
    bool consume_read_budget();
    void wait_if_clock_held();
    void note_clock_read() { clock_reads_.fetch_add(1); }
    std::uint64_t time_us() const { return time_us_.load(); }

  private:
    void fill_services(unsigned char* link);

    std::atomic<std::uint64_t> time_us_{1000000};
    std::atomic<std::uint64_t> allocations_{0}, frees_{0}, sleeps_{0}, clock_reads_{0};
    std::atomic<long> writes_left_{-1};
    std::atomic<long> reads_left_{-1};
    std::atomic<bool> flushes_fail_{false};
    std::atomic<bool> hold_clock_{false};
    std::atomic<int> clock_waiters_{0};
    std::atomic<bool> clock_released_{false};
    mutable std::mutex unwritable_mutex_;
    std::vector<std::string> unwritable_; // full paths, '/' as the separator
    mutable std::mutex debug_mutex_;
    std::vector<std::string> debug_;
    bool echo_ = false;
    std::string game_dir_;
    std::u16string exe_path_;
    std::u16string exe_path_override_;
    // Cells the link slots point to: one function address each.
    void* cells_[(slot::last_service - slot::first_service) / 8 + 1] = {};
};

std::uint32_t fake_or_real_thread_id();

// The game's own imports of the folder functions the module uses (GetFileAttributesW,
// CreateDirectoryW, DeleteFileW, MoveFileExW) in import slots, and a game table that names
// them; the host's files behind them, with its unwritable paths refused. The image base it
// gives holds the import slots at its start and zeroed memory of the game image's size
// after them, so that reads at the measured build's fixed addresses (the key table, the
// controller records) find an idle game; a mod under test with start hooks reads the player
// global and needs the whole stand-in game image.
class GameFolders {
  public:
    GameFolders();
    ~GameFolders();
    GameFolders(const GameFolders&) = delete;
    GameFolders& operator=(const GameFolders&) = delete;
    std::uint64_t base() const { return reinterpret_cast<std::uint64_t>(slots_); }
    const void* table() const { return table_; }

  private:
    std::uint64_t* slots_; // slot 0 unused: an offset of 0 means "not imported"
    alignas(8) unsigned char table_[0x120] = {};
};
// GetFileAttributesW, CreateDirectoryW, DeleteFileW, MoveFileExW by index, in the game
// table's order.
void* platform_folder_function(int index);
// VirtualAlloc, VirtualQueryEx and GetCurrentProcess on Windows, for the inter-mod bus; null
// natively, where each mod runs alone.
void* platform_memory_function(int index);

// The service callbacks' addresses by slot; the platform part supplies the file services,
// the lock and the thread id.
void* platform_service(std::size_t slot);
void* platform_file_service(std::size_t slot);
std::string make_game_dir();
void remove_game_dir(const std::string& dir);
std::string read_text_file(const std::string& path);
bool file_exists(const std::string& path);
void write_text_file(const std::string& path, std::string_view text);
void make_directory(const std::string& path);
// The messages of a log file, without their time column.
std::vector<std::string> read_log_messages(const std::string& path);
// UTF-16 to UTF-8, enough for the paths the tests name.
std::string narrow(const char16_t* path);

} // namespace sim
