// The configuration syntax: sections, `key = value` lines, strings, bare values, comments.
// The parser never fails as a whole; a bad line is reported and skipped.
#pragma once

#include "config/entry.h"
#include "sys/result.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::config {

struct ParseError {
    u32 line;    // 1-based; every line counts
    Str message; // one of the fixed messages
};

struct ParseResult {
    Vec<ConfigEntry> entries;
    Vec<ParseError> errors;
};

ParseResult parse(Str text);

// The same, appended to lists that already hold earlier sources: merging this way builds no
// second list of entries.
void parse_onto(Str text, Vec<ConfigEntry>& entries, Vec<ParseError>& errors);
// Keeping only the first `error_limit` errors; `errors_not_kept` counts the others. A text of
// millions of bad lines then holds no record of each.
void parse_onto(Str text, Vec<ConfigEntry>& entries, Vec<ParseError>& errors, usize error_limit,
                usize& errors_not_kept);

// "line {line}: {message}"
String describe(const ParseError& error);

// One (sub-key, value) pair of a section; views into the entries it came from.
struct SectionPair {
    Str key;
    Str value;
};

// Every entry whose key begins with `name` and a dot, keyed by the rest; a repeated sub-key
// keeps the position of its first occurrence and the value of its last.
Vec<SectionPair> section(const Vec<ConfigEntry>& entries, Str name);

// Value readers; each trims Unicode white space first. A bad value is an invalid argument.
Result<bool> read_bool(Str text);
Result<u64> read_uint(Str text);
// The value must be finite and lie in [minimum, maximum].
Result<float> read_float(Str text, float minimum, float maximum);
Str read_text(Str text);

// Indices of the first occurrence of every distinct name, in list order.
Vec<usize> first_occurrences(const Vec<Str>& names);

// Section names and keys: ASCII letters, digits, `_`, `-` and `.`, no dot at either end and
// no two dots in a row.
bool valid_name(Str name);

} // namespace mirel::config
