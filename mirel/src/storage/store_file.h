// The text of a mod's store file: a comment line, then one escaped key, a TAB and the escaped
// value per line. Reading never fails as a whole; a line it can't read is counted and skipped.
#pragma once

#include "sys/optional.h"
#include "sys/result.h"
#include "sys/string.h"

namespace mirel::storage {

struct StoreEntry {
    String key; // never empty
    String value;
};

struct ReadStore {
    Vec<StoreEntry> entries; // in the order of their first lines
    usize unreadable = 0;
};

inline constexpr Str store_header = "# Mirel store 1";

// Invalid UTF-8 becomes U+FFFD; a later line with an earlier key replaces its value in place.
ReadStore read_store(Str bytes);
String write_store(const Vec<StoreEntry>& entries);

// Backslash, TAB, line feed and carriage return as `\\`, `\t`, `\n`, `\r`.
void append_store_escaped(String& out, Str text);
// An invalid argument when a backslash is followed by anything else or ends the text.
Result<String> unescape_store_text(Str text);

// Whether a key survives a write and a read unchanged: not empty, valid UTF-8 (a read
// replaces broken bytes), and not starting with `#` (its line would read as a comment).
bool storable_key(Str key);

// The index of `key` in `entries`.
Optional<usize> find_entry(const Vec<StoreEntry>& entries, Str key);

} // namespace mirel::storage
