// The translation files: UTF-8 lines of `key = "value"` under `[section]` headers.
#pragma once

#include "sys/result.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::i18n {

// The value of the first entry whose full key (section, a dot, key) is `key`; `NotFound` when
// there is none. Entries whose value is unquoted, empty, unterminated or holds a bad \u or \U
// escape don't count.
Result<String> lookup(Str file, Str key);

// One quoted value with its escapes resolved; `NotFound` when it counts as no entry.
Result<String> parse_value(Str raw);

// Every line that is neither blank, a comment nor a section header, for checking a file.
enum class LineKind : u8 {
    Entry,    // a key with a valid value
    BadValue, // a key whose value counts as no entry
    NoEquals, // ignored text
};
struct FileLine {
    u32 number; // from 1
    LineKind kind;
    String key; // the full key; empty for NoEquals
    String value;
};
Vec<FileLine> read_lines(Str file);

} // namespace mirel::i18n
