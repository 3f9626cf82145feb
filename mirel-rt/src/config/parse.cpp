// PLACEHOLDER until the parser lands: no entries, no errors.
#include "config/parse.h"

#include "sys/format.h"

namespace mirel::config {

ParseResult parse(Str) { return {}; }
String describe(const ParseError& error) { return format("line {}: {}", error.line, error.message); }
Vec<SectionPair> section(const Vec<ConfigEntry>&, Str) { return {}; }
bool read_bool(Str, bool&) { return false; }
bool read_uint(Str, u64&) { return false; }
bool read_float(Str, float, float, float&) { return false; }
Str read_text(Str text) { return text; }

} // namespace mirel::config
