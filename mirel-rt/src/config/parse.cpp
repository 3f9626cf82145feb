#include "config/parse.h"

#include "config/decimal_float.h"
#include "sys/format.h"
#include "sys/utf8.h"

#include <bit>

namespace mirel::config {
namespace {

constexpr Str msg_array_of_tables = "arrays of tables (`[[...]]`) are not supported";
constexpr Str msg_header_unclosed = "section header without `]`";
constexpr Str msg_text_after_header = "unexpected text after the section header";
constexpr Str msg_bad_section = "bad section name";
constexpr Str msg_expected_key_value = "expected `key = value`";
constexpr Str msg_bad_key = "bad key (use letters, digits, `_`, `-` and `.`)";
constexpr Str msg_missing_value = "missing value";
constexpr Str msg_basic_unclosed = "string without a closing `\"`";
constexpr Str msg_unknown_escape = "unknown escape (use \\\" \\\\ \\n \\t)";
constexpr Str msg_text_after_quote = "unexpected text after the closing quote";
constexpr Str msg_literal_unclosed = "string without a closing `'`";
constexpr Str msg_array_value = "arrays and inline tables are not supported";

constexpr Error not_a_bool = Error::invalid_argument("not a boolean");
constexpr Error not_a_uint = Error::invalid_argument("not an unsigned 64-bit integer");
constexpr Error not_finite = Error::invalid_argument("not a finite number");
constexpr Error out_of_range = Error::invalid_argument("out of range");

constexpr Str byte_order_mark = "\xEF\xBB\xBF";
// Keys without a dot written before any header.
constexpr Str default_section = "mirel.";

// Entry text goes into blocks of at most this size (more when one entry needs it): a large
// file needs few of them, and an entry kept on its own holds little else alive.
constexpr usize block_limit = usize{256} << 10;

constexpr bool name_char(char c) {
    return ascii_alpha(c) || ascii_digit(c) || c == '_' || c == '-' || c == '.';
}

struct NameChars {
    bool allowed[256] = {};
    constexpr NameChars() {
        for (int c = 0; c < 256; ++c) allowed[c] = name_char(char(c));
    }
};
constexpr NameChars name_chars;

// Byte by byte: the texts are a few bytes long, shorter than a call of memcpy is worth.
void copy_short(char* to, Str from) {
    for (usize i = 0; i < from.size(); ++i) to[i] = from[i];
}

constexpr bool ascii_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Unicode white space at both ends. ASCII is taken here and only a wider character at an
// end goes through the decoder: this runs several times on every line.
inline Str trim(Str text) {
    usize begin = 0, end = text.size();
    while (begin < end && ascii_blank(text[begin])) ++begin;
    while (end > begin && ascii_blank(text[end - 1])) --end;
    Str t = text.substr(begin, end - begin);
    if (!t.empty() && (t.byte(0) >= 0x80 || t.byte(t.size() - 1) >= 0x80)) return utf8::trim(t);
    return t;
}

// Only white space or a comment may follow a closing quote or a header's `]`.
bool only_comment_left(Str rest) {
    rest = trim(rest);
    return rest.empty() || rest[0] == '#';
}

// A line's fault: one of the fixed messages.
using LineStatus = Result<void, Str>;

// The value text after `=`, already trimmed and non-empty, resolved into `out`, which has
// room for text.size() bytes (a value is never longer than its text). Gives the size of
// the value written there.
Result<usize, Str> read_value(Str text, char* out) {
    if (text[0] == '"') {
        usize n = 0;
        usize i = 1;
        for (;;) {
            if (i >= text.size()) return msg_basic_unclosed;
            char c = text[i];
            if (c == '"') break;
            if (c != '\\') {
                out[n++] = c;
                ++i;
                continue;
            }
            if (i + 1 >= text.size()) return msg_unknown_escape;
            switch (text[i + 1]) {
            case '"':
                out[n++] = '"';
                break;
            case '\\':
                out[n++] = '\\';
                break;
            case 'n':
                out[n++] = '\n';
                break;
            case 't':
                out[n++] = '\t';
                break;
            default:
                return msg_unknown_escape;
            }
            i += 2;
        }
        if (!only_comment_left(text.drop(i + 1))) return msg_text_after_quote;
        return n;
    }
    Str value;
    if (text[0] == '\'') {
        usize close = text.find('\'', 1);
        if (close == Str::npos) return msg_literal_unclosed;
        if (!only_comment_left(text.drop(close + 1))) return msg_text_after_quote;
        value = text.substr(1, close - 1);
    } else {
        value = trim(text.first(text.find('#')));
        if (value.empty()) return msg_missing_value;
        if (value[0] == '[' || value[0] == '{') return msg_array_value;
    }
    copy_short(out, value);
    return value.size();
}

// About the number of entries a text can give: its lines holding an `=` that begin, after
// ASCII white space, with a character a key may hold. Reserving it spares a large file's list
// the copies and the slack of growing by doubling; a file of bad lines (`=`, `= x`) reserves
// nothing for them. The rare entry behind a byte-order mark or wider white space is not
// counted and only makes the list grow.
usize entry_bound(Str text) {
    usize count = 0;
    for (usize pos = 0; pos < text.size();) {
        while (pos < text.size() && ascii_space(text[pos])) ++pos;
        if (pos == text.size()) break;
        bool can_be_entry = name_chars.allowed[text.byte(pos)];
        bool has_equals = false;
        for (; pos < text.size() && text[pos] != '\n'; ++pos) has_equals |= text[pos] == '=';
        count += can_be_entry && has_equals;
    }
    return count;
}

class LineParser {
  public:
    LineParser(Str text, Vec<ConfigEntry>& entries, Vec<ParseError>& errors, usize error_limit)
        : text_(text), entries_(entries), errors_(errors), error_limit_(error_limit) {}

    usize errors_not_kept() const { return errors_not_kept_; }

    void run() {
        u32 number = 0;
        for (usize pos = 0; pos < text_.size();) {
            usize lf = text_.find('\n', pos);
            usize end = lf == Str::npos ? text_.size() : lf;
            Str raw = text_.substr(pos, end - pos);
            if (lf != Str::npos && raw.ends_with(Str("\r"))) raw = raw.first(raw.size() - 1);
            remaining_ = text_.size() - pos;
            pos = lf == Str::npos ? text_.size() : lf + 1;
            if (number != ~u32{0}) ++number;
            line(number, raw);
        }
    }

  private:
    void line(u32 number, Str raw) {
        Str text = trim(raw);
        if (text.starts_with(byte_order_mark[0])) {
            while (text.starts_with(byte_order_mark)) text = text.drop(byte_order_mark.size());
            // A mark is not white space; what stood behind it is trimmed like any line start.
            text = trim(text);
        }
        if (text.empty() || text[0] == '#') return;
        LineStatus status = text[0] == '[' ? header(text) : key_value(text);
        if (status) return;
        if (errors_kept_ < error_limit_) {
            errors_.push(ParseError{number, status.error()});
            ++errors_kept_;
        } else {
            ++errors_not_kept_;
        }
    }

    LineStatus header(Str text) {
        if (text.size() > 1 && text[1] == '[') return msg_array_of_tables;
        usize close = text.find(']');
        if (close == Str::npos) return msg_header_unclosed;
        if (!only_comment_left(text.drop(close + 1))) return msg_text_after_header;
        Str name = trim(text.substr(1, close - 1));
        if (!valid_name(name)) return msg_bad_section;
        section_.clear();
        for (char c : name) section_.push(ascii_lower(c));
        section_.push('.');
        in_section_ = true;
        return {};
    }

    LineStatus key_value(Str text) {
        usize eq = text.find('=');
        if (eq == Str::npos) return msg_expected_key_value;
        Str key = trim(text.first(eq));
        if (!valid_name(key)) return msg_bad_key;
        Str value_text = trim(text.drop(eq + 1));
        if (value_text.empty()) return msg_missing_value;

        // Before the first header a dotted key names its own section; a plain one is ours.
        Str prefix = in_section_ ? section_.view() : key.contains('.') ? Str() : default_section;
        usize key_size = prefix.size() + key.size();
        make_room(key_size + value_text.size());
        char* out = text_block_.free_space();
        copy_short(out, prefix);
        for (usize i = 0; i < key.size(); ++i) out[prefix.size() + i] = ascii_lower(key[i]);
        usize value_size = MIREL_TRY(read_value(value_text, out + key_size));
        Str full_key = text_block_.take(key_size);
        Str value = text_block_.take(value_size);
        entries_.emplace(full_key, value, text_block_.share());
        return {};
    }

    void make_room(usize needed) {
        if (text_block_.room() >= needed) return;
        // The rest of a small text fits in one block, with room for section prefixes. Long
        // section names can outgrow that; each further block is then twice the last.
        usize wanted = remaining_ + remaining_ / 2 + 64;
        if (wanted < 2 * block_size_) wanted = 2 * block_size_;
        if (wanted > block_limit) wanted = block_limit;
        if (wanted < needed) wanted = needed;
        text_block_ = EntryText::with_room(wanted);
        block_size_ = wanted;
    }

    Str text_;
    Vec<ConfigEntry>& entries_;
    Vec<ParseError>& errors_;
    usize error_limit_;
    usize errors_kept_ = 0; // of this text
    usize errors_not_kept_ = 0;
    usize remaining_ = 0;  // bytes from the current line's start to the end of the text
    usize block_size_ = 0; // of the last block
    String section_;       // lower-cased, with its trailing dot
    bool in_section_ = false;
    EntryText text_block_;
};

u64 hash_text(Str text) {
    u64 h = 0xCBF29CE484222325; // FNV-1a
    for (char c : text) h = (h ^ u8(c)) * 0x100000001B3;
    return h ^ (h >> 29);
}

// Calls repeat(first, i) for every key that equals an earlier one, with the index of its
// first occurrence. Hashing keeps this linear: sorting took n log n comparisons of whole
// keys, which a section of a million keys felt.
template <typename KeyAt, typename Repeat>
void find_repeats(usize count, KeyAt key_at, Repeat repeat) {
    MIREL_CHECK(count < 0x7FFFFFFF, "too many keys");
    usize size = 16;
    while (size < 2 * count) size *= 2;
    Vec<u32> slots(size, u32{0}); // index + 1 of the first key that hashed here; 0 is empty
    usize mask = size - 1;
    for (usize i = 0; i < count; ++i) {
        Str key = key_at(i);
        for (usize at = usize(hash_text(key)) & mask;; at = (at + 1) & mask) {
            u32 slot = slots[at];
            if (slot == 0) {
                slots[at] = u32(i + 1);
                break;
            }
            if (key_at(slot - 1) == key) {
                repeat(usize(slot - 1), i);
                break;
            }
        }
    }
}

bool is_finite(float value) {
    constexpr u32 exponent_bits = 0x7F800000;
    return (std::bit_cast<u32>(value) & exponent_bits) != exponent_bits;
}

} // namespace

bool valid_name(Str name) {
    if (name.empty() || name[0] == '.' || name[name.size() - 1] == '.') return false;
    for (usize i = 0; i < name.size(); ++i) {
        if (!name_chars.allowed[name.byte(i)]) return false;
        if (name[i] == '.' && name[i + 1] == '.') return false;
    }
    return true;
}

void parse_onto(Str text, Vec<ConfigEntry>& entries, Vec<ParseError>& errors) {
    usize not_kept = 0;
    parse_onto(text, entries, errors, ~usize{0}, not_kept);
}

void parse_onto(Str text, Vec<ConfigEntry>& entries, Vec<ParseError>& errors, usize error_limit,
                usize& errors_not_kept) {
    entries.reserve(entries.size() + entry_bound(text));
    LineParser parser(text, entries, errors, error_limit);
    parser.run();
    errors_not_kept = parser.errors_not_kept();
}

ParseResult parse(Str text) {
    ParseResult result;
    parse_onto(text, result.entries, result.errors);
    return result;
}

String describe(const ParseError& error) {
    return format("line {}: {}", error.line, error.message);
}

Vec<SectionPair> section(const Vec<ConfigEntry>& entries, Str name) {
    Vec<SectionPair> found;
    for (const ConfigEntry& entry : entries) {
        Str key = entry.key();
        if (key.size() > name.size() && key.starts_with(name) && key[name.size()] == '.')
            found.push(SectionPair{key.drop(name.size() + 1), entry.value()});
    }
    if (found.size() < 2) return found;

    // The first of equal sub-keys takes the value of the last; the others go.
    Vec<u8> repeated(found.size(), u8{0});
    find_repeats(
        found.size(), [&found](usize i) { return found[i].key; },
        [&](usize first, usize i) {
            found[first].value = found[i].value;
            repeated[i] = 1;
        });
    usize kept = 0;
    for (usize i = 0; i < found.size(); ++i)
        if (!repeated[i]) found[kept++] = found[i];
    found.truncate(kept);
    return found;
}

Result<bool> read_bool(Str text) {
    Str t = trim(text);
    constexpr Str yes[] = {"true", "yes", "on", "1"};
    constexpr Str no[] = {"false", "no", "off", "0"};
    for (Str word : yes)
        if (equals_ignore_ascii_case(t, word)) return true;
    for (Str word : no)
        if (equals_ignore_ascii_case(t, word)) return false;
    return not_a_bool;
}

Result<u64> read_uint(Str text) {
    Str t = trim(text);
    usize i = 0;
    auto skip_underscores = [&] {
        while (i < t.size() && t[i] == '_') ++i;
    };
    // The prefix is looked for as if the underscores were not there.
    u64 base = 10;
    skip_underscores();
    if (i < t.size() && t[i] == '0') {
        usize save = i++;
        skip_underscores();
        if (i < t.size() && (t[i] == 'x' || t[i] == 'X'))
            base = 16, ++i;
        else
            i = save;
    }
    skip_underscores();
    if (i < t.size() && t[i] == '+') ++i;
    u64 value = 0;
    bool any_digit = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c == '_') continue;
        u64 digit;
        if (ascii_digit(c))
            digit = u64(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = u64(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = u64(c - 'A' + 10);
        else
            return not_a_uint;
        if (value > (~u64{0} - digit) / base) return not_a_uint;
        value = value * base + digit;
        any_digit = true;
    }
    if (!any_digit) return not_a_uint;
    return value;
}

Result<float> read_float(Str text, float minimum, float maximum) {
    float value = MIREL_TRY(parse_float(trim(text)));
    if (!is_finite(value)) return not_finite;
    if (!(value >= minimum && value <= maximum)) return out_of_range;
    return value;
}

Str read_text(Str text) {
    return trim(text);
}

Vec<usize> first_occurrences(const Vec<Str>& names) {
    Vec<u8> repeated(names.size(), u8{0});
    find_repeats(
        names.size(), [&names](usize i) { return names[i]; },
        [&repeated](usize, usize i) { repeated[i] = 1; });
    Vec<usize> firsts;
    for (usize i = 0; i < names.size(); ++i)
        if (!repeated[i]) firsts.push(i);
    return firsts;
}

} // namespace mirel::config
