// The configuration syntax: sections, `key = value` lines, strings, bare values, comments.
// The parser never fails as a whole; a bad line is reported and skipped.
#pragma once

#include "config/entry.h"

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

// Value readers; each trims Unicode white space first and returns false for a bad value.
bool read_bool(Str text, bool& out);
bool read_uint(Str text, u64& out);
bool read_float(Str text, float minimum, float maximum, float& out);
Str read_text(Str text);

// Indices of the first occurrence of every distinct name, in list order.
Vec<usize> first_occurrences(const Vec<Str>& names);

// Section names and keys: ASCII letters, digits, `_`, `-` and `.`, no dot at either end and
// no two dots in a row.
bool valid_name(Str name);

// Decimal text to the nearest 32-bit float (ties to even): optional sign, digits with an
// optional point and fraction, optional exponent, or inf / infinity / nan in any case.
// No white space is skipped. Returns false when the text is not such a number; a value
// beyond the float range gives an infinity, one below half the smallest gives zero.
bool parse_float(Str text, float& out);

} // namespace mirel::config
