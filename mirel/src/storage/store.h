// A mod's persistent key/value store: `mods\{mod name}\store.txt` under the game's folder,
// read on first use, written on the tick once changes have been quiet for a second, and at
// unload.
#pragma once

#include "storage/store_file.h"
#include "sys/result.h"

namespace mirel::storage {

inline constexpr usize store_file_limit = 16u << 20;
inline constexpr u64 quiet_ms = 1000;
// A failed write is tried again after 1 s, then 2 s, 4 s ... at most a minute.
inline constexpr u64 first_retry_ms = 1000;
inline constexpr u64 last_retry_ms = 60000;

inline constexpr Error folder_not_made = Error::io("can't create the mod's folder");
inline constexpr Error too_large_to_write = Error::io("the store is larger than its 16 MiB limit");
inline constexpr Error unstorable_key =
    Error::invalid_argument("a store key must be UTF-8, not empty and not start with `#`");
inline constexpr Error unstorable_text =
    Error::invalid_argument("a store value must be UTF-8 without NUL");

class Store {
  public:
    explicit Store(Str mod_name) : mod_name_(mod_name) {}
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The value trimmed of white space, as an optional sign and decimal digits in range.
    Optional<i64> get_int(Str key);
    // The value trimmed of white space, as an optional `+` and decimal digits in range.
    Optional<u64> get_uint(Str key);
    // The configuration's bool words; any other value counts as absent.
    Optional<bool> get_bool(Str key);
    // The value as it was set; `NotFound` when the key has none.
    Result<String> get_text(Str key);
    // Each set marks the store changed at `now`, also when the value stays the same.
    Status set_bool(Str key, bool value, u64 now);
    Status set_int(Str key, i64 value, u64 now);
    Status set_uint(Str key, u64 value, u64 now);
    Status set_text(Str key, Str value, u64 now);
    void remove(Str key, u64 now);

    // The tick's store step: writes once changes are a second old and no retry pause runs.
    void tick(u64 now) {
        if (dirty_) write_when_due(now);
    }
    // Unload: what is not written now is lost with the library.
    void write_at_unload();

    bool dirty() const { return dirty_; }

  private:
    void load();
    // A file that could not be read is not written over; its entries join this run's
    // changes once it reads.
    Status merge_unread_file();
    bool find_removed(Str key) const;
    Status set(Str key, Str value, u64 now);
    Optional<Str> value_of(Str key);
    void write_when_due(u64 now);
    Status write();
    // Logs the first failure of a run and every change of error; the same one is not
    // repeated.
    void report_failure(Error error);
    void note_written();

    String mod_name_;
    bool loaded_ = false;
    Vec<StoreEntry> entries_;
    bool dirty_ = false;
    u64 dirty_since_ = 0;
    // A number's digits on their way into `set`, kept so that storing one makes no text.
    String number_text_;

    // Set while store.txt exists but could not be read; then the keys removed this run are
    // kept, so that the file's copies of them stay removed when it is merged in.
    bool unread_file_ = false;
    Vec<String> removed_;

    // Failed writes in a row, when the next may be tried, and the error last logged.
    u32 failures_ = 0;
    u64 retry_at_ = 0;
    u64 retry_pause_ = first_retry_ms;
    bool error_logged_ = false;
    Error logged_error_ = Error::not_found();
};

} // namespace mirel::storage
