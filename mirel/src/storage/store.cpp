/*
 * Keeps a mod's entries in memory and carries them to and from its text file. Getters and setters
 * reach the entries through `value_of` and `set`, which load the file on first use. A change only
 * marks the store dirty; `write_when_due` or `write_at_unload` later writes the whole list. If the
 * file exists but can't be read, the store works from memory, and `write` must first merge the
 * file's entries with this run's changes. A failed write leaves the store dirty, so it is tried
 * again.
 */
#include "storage/store.h"

#include "config/parse.h"
#include "log/log.h"
#include "sys/utf8.h"
#include "win32/clock.h"
#include "win32/files.h"

namespace mirel::storage {
namespace {

constexpr Str file_name = "store.txt";

// A view, not a copy: the bytes must outlive it, as they do in both callers, which parse them
// before their buffer goes.
Str as_text(const Vec<u8>& bytes) {
    return Str(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

Optional<i64> read_int(Str text) {
    Str t = utf8::trim(text);
    usize i = 0;
    bool negative = false;
    if (t.size() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        i = 1;
    }
    if (i == t.size()) return {};
    // The negative side reaches one further: 9223372036854775808 is accepted only with a `-`.
    u64 limit = negative ? u64{1} << 63 : (u64{1} << 63) - 1;
    u64 magnitude = 0;
    for (; i < t.size(); ++i) {
        if (!ascii_digit(t[i])) return {};
        u64 digit = u64(t[i] - '0');
        // Tested before multiplying, so nothing wraps. With limit 255 and magnitude 25, digit 5
        // passes, as (255 - 5) / 10 is 25, but digit 6 gives 24 and is refused.
        if (magnitude > (limit - digit) / 10) return {};
        magnitude = magnitude * 10 + digit;
    }
    // Negated while unsigned: a magnitude of 2^63 has no positive i64, yet wraps to the lowest
    // one.
    return negative ? i64(0 - magnitude) : i64(magnitude);
}

Optional<u64> read_uint(Str text) {
    Str t = utf8::trim(text);
    // Only `+` is skipped, so a `-` fails the digit test below, even in `-0`.
    usize i = t.size() && t[0] == '+' ? 1 : 0;
    if (i == t.size()) return {};
    u64 value = 0;
    for (; i < t.size(); ++i) {
        if (!ascii_digit(t[i])) return {};
        u64 digit = u64(t[i] - '0');
        if (value > (~u64{0} - digit) / 10) return {};
        value = value * 10 + digit;
    }
    return value;
}

bool storable_text(Str text) {
    // NUL is valid UTF-8, so it needs a test of its own.
    for (char c : text)
        if (c == '\0') return false;
    return utf8::valid(text);
}

struct StorePaths {
    files::WidePath mods;
    files::WidePath folder;
    files::WidePath file;
};

StorePaths paths_of(Str mod_name) {
    files::WidePath dir = files::exe_dir();
    return {files::join(dir, "mods"), files::join(dir, format("mods\\{}", mod_name)),
            files::join(dir, format("mods\\{}\\{}", mod_name, file_name))};
}

// A file that exists but could not be opened is not read as missing: writing the empty
// store over it would lose it.
Result<Vec<u8>> read_store_file(const files::WidePath& path) {
    Result<Vec<u8>> bytes = files::read_file(path.data(), store_file_limit);
    if (!bytes && bytes.error() == Error::not_found() && files::file_exists(path.data()))
        return Error::io("can't open the file");
    return bytes;
}

void report_unreadable(usize count) {
    if (count) log::write("store: {} unreadable line(s) in {} ignored", count, file_name);
}

} // namespace

Optional<i64> Store::get_int(Str key) {
    Optional<Str> value = value_of(key);
    return value ? read_int(value.value()) : Optional<i64>();
}

Optional<u64> Store::get_uint(Str key) {
    Optional<Str> value = value_of(key);
    return value ? read_uint(value.value()) : Optional<u64>();
}

Result<String> Store::get_text(Str key) {
    Optional<Str> value = value_of(key);
    if (!value) return Error::not_found();
    // Copied out, because the view points into an entry that a later set may rewrite.
    return String(value.value());
}

Optional<bool> Store::get_bool(Str key) {
    Optional<Str> value = value_of(key);
    if (!value) return {};
    Result<bool> read = config::read_bool(value.value());
    return read ? Optional<bool>(read.value()) : Optional<bool>();
}

Status Store::set_bool(Str key, bool value, u64 now) {
    return set(key, value ? Str("true") : Str("false"), now);
}

Status Store::set_uint(Str key, u64 value, u64 now) {
    number_text_.clear();
    append_uint(number_text_, value);
    return set(key, number_text_, now);
}

Status Store::set_int(Str key, i64 value, u64 now) {
    number_text_.clear();
    if (value < 0) number_text_.push('-');
    // Subtracting from zero as u64 gives the magnitude even of the lowest i64, where `-value`
    // would overflow.
    append_uint(number_text_, value < 0 ? 0 - u64(value) : u64(value));
    return set(key, number_text_, now);
}

Status Store::set_text(Str key, Str value, u64 now) {
    if (!storable_key(key)) return unstorable_key;
    if (!storable_text(value)) return unstorable_text;
    return set(key, value, now);
}

void Store::remove(Str key, u64 now) {
    if (!loaded_) load();
    usize before = entries_.size();
    entries_.erase_if([key](const StoreEntry& entry) { return entry.key == key; });
    bool removed = entries_.size() != before;
    if (unread_file_ && storable_key(key)) {
        // The unread file may hold the key.
        if (!find_removed(key)) removed_.push(String(key));
        // Counts as a change even when memory held no such key: the write it causes merges the
        // file and drops its copy.
        removed = true;
    }
    if (!removed) return;
    dirty_ = true;
    dirty_since_ = now;
}

// Makes one attempt, waiting neither for the quiet second nor for a retry pause.
void Store::write_at_unload() {
    if (!dirty_) return;
    Status written = write();
    if (!written) {
        log::write("store: changes not saved at unload: {}", written.error().text());
        return;
    }
    note_written();
}

void Store::load() {
    // Set before reading, so a failed read isn't repeated on each access; the next attempt comes
    // with `write`.
    loaded_ = true;
    Result<Vec<u8>> bytes = read_store_file(paths_of(mod_name_).file);
    if (!bytes) {
        Error error = bytes.error();
        if (error == Error::not_found()) return;
        unread_file_ = true;
        log::write("store: can't read {}: {}; it is not written over until it reads", file_name,
                   error.text());
        // Remembered so that a write failing on this same error doesn't log it again.
        error_logged_ = true;
        logged_error_ = error;
        return;
    }
    ReadStore read = read_store(as_text(bytes.value()));
    entries_ = std::move(read.entries);
    report_unreadable(read.unreadable);
}

// With a=1, b=2, c=3 in the file and a run that removed a and set b=9 and d=4, the result is b=9,
// c=3, d=4.
Status Store::merge_unread_file() {
    Result<Vec<u8>> bytes = read_store_file(paths_of(mod_name_).file);
    Vec<StoreEntry> merged;
    if (bytes) {
        ReadStore read = read_store(as_text(bytes.value()));
        report_unreadable(read.unreadable);
        merged = std::move(read.entries);
    } else if (!(bytes.error() == Error::not_found())) {
        // Nothing has been changed yet, so a later write can start the merge afresh.
        return bytes.error();
    }
    // The file's order first; this run's values win, its removals stay removed.
    Vec<u8> placed(entries_.size(), u8{0});
    // A key removed and then set again is in both lists; its line stays, to take the new value
    // below.
    merged.erase_if([this](const StoreEntry& entry) {
        return find_removed(entry.key) && !find_entry(entries_, entry.key);
    });
    for (StoreEntry& entry : merged) {
        if (Optional<usize> at = find_entry(entries_, entry.key)) {
            entry.value = std::move(entries_[at.value()].value);
            placed[at.value()] = 1;
        }
    }
    for (usize i = 0; i < entries_.size(); ++i)
        if (!placed[i]) merged.push(std::move(entries_[i]));
    entries_ = std::move(merged);
    // Cleared once the entries are merged: if the write after this fails, the retry must not merge
    // again.
    unread_file_ = false;
    removed_.clear();
    log::write("store: {} read; its entries are kept with this run's changes", file_name);
    return {};
}

bool Store::find_removed(Str key) const {
    for (const String& removed : removed_)
        if (removed == key) return true;
    return false;
}

Status Store::set(Str key, Str value, u64 now) {
    // Must come before the change, as loading replaces the whole of `entries_`.
    if (!loaded_) load();
    if (!storable_key(key)) return unstorable_key;
    if (Optional<usize> at = find_entry(entries_, key)) {
        // Rewritten in its own room: a value stored again and again makes no new text.
        String& stored = entries_[at.value()].value;
        stored.clear();
        stored.append(value);
    } else {
        entries_.push(StoreEntry{String(key), String(value)});
    }
    dirty_ = true;
    // The latest change counts, not the first: sets at 0 and 600 ms are written from 1600 ms on.
    dirty_since_ = now;
    return {};
}

// The view lasts only until its entry is changed, moved or removed, so callers parse or copy it at
// once.
Optional<Str> Store::value_of(Str key) {
    if (!loaded_) load();
    Optional<usize> at = find_entry(entries_, key);
    if (!at) return {};
    return entries_[at.value()].value.view();
}

void Store::write_when_due(u64 now) {
    u64 quiet = clock::elapsed(now, dirty_since_);
    if (quiet < quiet_ms) return;
    if (failures_ && now < retry_at_) return;
    Status written = write();
    if (written) {
        note_written();
        return;
    }
    report_failure(written.error());
    retry_at_ = now + retry_pause_;
    // Doubles up to the cap: after 32000 ms, 64000 would pass the limit, so the pause becomes
    // 60000 and stays there.
    retry_pause_ = retry_pause_ * 2 < last_retry_ms ? retry_pause_ * 2 : last_retry_ms;
}

Status Store::write() {
    // Comes first, since the text below is built from the merged entries; if the merge fails, the
    // file is left as it was.
    if (unread_file_) MIREL_TRY(merge_unread_file());
    String text = write_store(entries_);
    if (text.size() > store_file_limit) return too_large_to_write;
    StorePaths paths = paths_of(mod_name_);
    // A fresh game folder has no `mods` yet, and only the last part of a path is created.
    if (!files::ensure_directory(paths.mods.data())) return folder_not_made;
    if (!files::ensure_directory(paths.folder.data())) return folder_not_made;
    return files::write_replacing(paths.file.data(), text);
}

void Store::report_failure(Error error) {
    // Counted even when the log line is skipped: the count turns on the retry pause and is named
    // once a write succeeds.
    ++failures_;
    if (error_logged_ && logged_error_ == error) return;
    log::write("store: {}", error.text());
    error_logged_ = true;
    logged_error_ = error;
}

void Store::note_written() {
    if (failures_) log::write("store: {} written after {} failed attempt(s)", file_name, failures_);
    dirty_ = false;
    failures_ = 0;
    retry_pause_ = first_retry_ms;
    // Lets the same error be logged again if it returns after this success.
    error_logged_ = false;
}

} // namespace mirel::storage
