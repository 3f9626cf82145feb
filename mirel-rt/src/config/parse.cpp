#include "config/parse.h"

#include "sys/format.h"
#include "sys/sort.h"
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

constexpr Str byte_order_mark = "\xEF\xBB\xBF";

bool name_char(char c) {
    return ascii_alpha(c) || ascii_digit(c) || c == '_' || c == '-' || c == '.';
}

void append_lower(String& out, Str text) {
    for (char c : text) out.push(ascii_lower(c));
}

// Only white space or a comment may follow a closing quote or a header's `]`.
bool only_comment_left(Str rest) {
    rest = utf8::trim(rest);
    return rest.empty() || rest[0] == '#';
}

// The value text after `=`, already trimmed and non-empty. Returns the error message, or
// an empty view when `out` holds the value.
Str read_value(Str text, String& out) {
    if (text[0] == '"') {
        usize i = 1;
        for (;;) {
            if (i >= text.size()) return msg_basic_unclosed;
            char c = text[i];
            if (c == '"') break;
            if (c != '\\') {
                out.push(c);
                ++i;
                continue;
            }
            if (i + 1 >= text.size()) return msg_unknown_escape;
            switch (text[i + 1]) {
            case '"':
                out.push('"');
                break;
            case '\\':
                out.push('\\');
                break;
            case 'n':
                out.push('\n');
                break;
            case 't':
                out.push('\t');
                break;
            default:
                return msg_unknown_escape;
            }
            i += 2;
        }
        if (!only_comment_left(text.drop(i + 1))) return msg_text_after_quote;
        return {};
    }
    if (text[0] == '\'') {
        usize close = text.find('\'', 1);
        if (close == Str::npos) return msg_literal_unclosed;
        if (!only_comment_left(text.drop(close + 1))) return msg_text_after_quote;
        out.append(text.substr(1, close - 1));
        return {};
    }
    Str bare = utf8::trim(text.first(text.find('#')));
    if (bare.empty()) return msg_missing_value;
    if (bare[0] == '[' || bare[0] == '{') return msg_array_value;
    out.append(bare);
    return {};
}

class LineParser {
  public:
    explicit LineParser(ParseResult& result) : result_(result) {}

    void line(u32 number, Str raw) {
        Str text = utf8::trim(raw);
        while (text.starts_with(byte_order_mark)) text = text.drop(byte_order_mark.size());
        // A mark is not white space; what stood behind it is trimmed like any line start.
        text = utf8::trim(text);
        if (text.empty() || text[0] == '#') return;
        Str error = text[0] == '[' ? header(text) : key_value(text);
        if (!error.empty()) result_.errors.push(ParseError{number, error});
    }

  private:
    Str header(Str text) {
        if (text.size() > 1 && text[1] == '[') return msg_array_of_tables;
        usize close = text.find(']');
        if (close == Str::npos) return msg_header_unclosed;
        if (!only_comment_left(text.drop(close + 1))) return msg_text_after_header;
        Str name = utf8::trim(text.substr(1, close - 1));
        if (!valid_name(name)) return msg_bad_section;
        section_.clear();
        append_lower(section_, name);
        in_section_ = true;
        return {};
    }

    Str key_value(Str text) {
        usize eq = text.find('=');
        if (eq == Str::npos) return msg_expected_key_value;
        Str key = utf8::trim(text.first(eq));
        if (!valid_name(key)) return msg_bad_key;
        Str value_text = utf8::trim(text.drop(eq + 1));
        if (value_text.empty()) return msg_missing_value;
        String value;
        Str error = read_value(value_text, value);
        if (!error.empty()) return error;

        // Before the first header a dotted key names its own section; a plain one is ours.
        String full;
        if (in_section_) {
            full.append(section_);
            full.push('.');
        } else if (!key.contains('.')) {
            full.append("mirel.");
        }
        append_lower(full, key);
        result_.entries.push(ConfigEntry{std::move(full), std::move(value)});
        return {};
    }

    ParseResult& result_;
    String section_;
    bool in_section_ = false;
};

// ---- decimal text to float ----

// A fixed-size unsigned integer, enough for every scaled operand of the conversion below.
class Big {
  public:
    static constexpr usize limb_count = 32;

    explicit Big(u32 value = 0) {
        if (value) limbs_[0] = value, used_ = 1;
    }

    bool zero() const { return used_ == 0; }
    usize bits() const {
        return used_ ? used_ * 32 - usize(std::countl_zero(limbs_[used_ - 1])) : 0;
    }
    u32 low() const { return used_ ? limbs_[0] : 0; }

    void mul_add(u32 factor, u32 addend) {
        u64 carry = addend;
        for (usize i = 0; i < used_; ++i) {
            u64 t = u64(limbs_[i]) * factor + carry;
            limbs_[i] = u32(t);
            carry = t >> 32;
        }
        if (carry) {
            MIREL_CHECK(used_ < limb_count, "float conversion operand too large");
            limbs_[used_++] = u32(carry);
        }
    }

    void shift_left(usize count) {
        if (zero() || count == 0) return;
        MIREL_CHECK(bits() + count <= limb_count * 32, "float conversion operand too large");
        usize whole = count / 32, part = count % 32;
        usize new_used = (bits() + count + 31) / 32;
        // Downwards, so every source limb is read before it is overwritten.
        for (usize i = new_used; i-- > 0;) {
            u32 hi = i >= whole && i - whole < used_ ? limbs_[i - whole] : 0;
            u32 lo = part && i >= whole + 1 && i - whole - 1 < used_ ? limbs_[i - whole - 1] : 0;
            limbs_[i] = part ? (hi << part) | (lo >> (32 - part)) : hi;
        }
        used_ = new_used;
    }

    int compare(const Big& other) const {
        if (used_ != other.used_) return used_ < other.used_ ? -1 : 1;
        for (usize i = used_; i-- > 0;)
            if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
        return 0;
    }

    // Requires *this >= other.
    void subtract(const Big& other) {
        u64 borrow = 0;
        for (usize i = 0; i < used_; ++i) {
            u64 rhs = u64(i < other.used_ ? other.limbs_[i] : 0) + borrow;
            borrow = limbs_[i] < rhs;
            limbs_[i] = u32(u64(limbs_[i]) + (borrow << 32) - rhs);
        }
        trim();
    }

  private:
    void trim() {
        while (used_ && limbs_[used_ - 1] == 0) --used_;
    }

    u32 limbs_[limb_count] = {};
    usize used_ = 0;
};

// A float's breakpoints (the floats and the midpoints between them) need at most 113
// significant decimal digits; digits beyond these only tell whether the tail is non-zero.
constexpr usize kept_digits = 160;
constexpr i64 exponent_limit = i64{1} << 40;

constexpr u32 float_inf_bits = 0x7F800000;
constexpr u32 float_nan_bits = 0x7FC00000;

float from_bits(u32 sign, u32 magnitude) {
    return std::bit_cast<float>((sign << 31) | magnitude);
}

bool is_finite(float value) {
    return (std::bit_cast<u32>(value) & float_inf_bits) != float_inf_bits;
}

// The magnitude bits of the float nearest to digits * 10^exp10 (ties to even).
u32 round_to_float(const Big& digits, usize digit_count, i64 exp10) {
    // Cheap bounds first: 10^39 is above the largest float, 10^-46 below half the smallest.
    if (i64(digit_count) - 1 + exp10 >= 39) return float_inf_bits;
    if (i64(digit_count) + exp10 <= -46) return 0;

    Big num = digits, den(1);
    if (exp10 >= 0)
        for (i64 i = 0; i < exp10; ++i) num.mul_add(10, 0);
    else
        for (i64 i = 0; i < -exp10; ++i) den.mul_add(10, 0);

    // Find e and q with q * 2^e the value's truncation, 2^23 <= q < 2^24 unless subnormal.
    i64 e = i64(num.bits()) - i64(den.bits()) - 24;
    if (e < -149) e = -149;
    for (;;) {
        Big a = num, b = den;
        if (e >= 0)
            b.shift_left(usize(e));
        else
            a.shift_left(usize(-e));
        u32 q = 0;
        for (int bit = 25; bit >= 0; --bit) {
            Big step = b;
            step.shift_left(usize(bit));
            if (a.compare(step) >= 0) {
                a.subtract(step);
                q |= u32{1} << bit;
            }
        }
        if (q >= (u32{1} << 24)) {
            ++e;
            continue;
        }
        if (q < (u32{1} << 23) && e > -149) {
            --e;
            continue;
        }
        // a is now the remainder; compare it with half of b.
        a.shift_left(1);
        int half = a.compare(b);
        if (half > 0 || (half == 0 && (q & 1))) ++q;
        if (q == (u32{1} << 24)) q >>= 1, ++e;
        if (e > 104) return float_inf_bits;
        if (q < (u32{1} << 23)) return q; // subnormal
        return (u32(e + 150) << 23) | (q & 0x7FFFFF);
    }
}

} // namespace

bool valid_name(Str name) {
    if (name.empty() || name[0] == '.' || name[name.size() - 1] == '.') return false;
    for (usize i = 0; i < name.size(); ++i) {
        if (!name_char(name[i])) return false;
        if (name[i] == '.' && name[i + 1] == '.') return false;
    }
    return true;
}

ParseResult parse(Str text) {
    ParseResult result;
    LineParser parser(result);
    u32 number = 0;
    for (usize pos = 0; pos < text.size();) {
        usize lf = text.find('\n', pos);
        usize end = lf == Str::npos ? text.size() : lf;
        Str line = text.substr(pos, end - pos);
        if (lf != Str::npos && line.ends_with(Str("\r"))) line = line.first(line.size() - 1);
        pos = lf == Str::npos ? text.size() : lf + 1;
        if (number != ~u32{0}) ++number;
        parser.line(number, line);
    }
    return result;
}

String describe(const ParseError& error) {
    return format("line {}: {}", error.line, error.message);
}

Vec<SectionPair> section(const Vec<ConfigEntry>& entries, Str name) {
    Vec<SectionPair> found;
    for (const ConfigEntry& entry : entries) {
        Str key = entry.key;
        if (key.size() > name.size() && key.starts_with(name) && key[name.size()] == '.')
            found.push(SectionPair{key.drop(name.size() + 1), entry.value});
    }
    if (found.size() < 2) return found;

    // Group equal sub-keys in their text order; the first of a group takes the last value.
    Vec<usize> order;
    order.reserve(found.size());
    for (usize i = 0; i < found.size(); ++i) order.push(i);
    sort(order.data(), order.size(), [&found](usize a, usize b) {
        int c = found[a].key.compare(found[b].key);
        return c < 0 || (c == 0 && a < b);
    });
    Vec<u8> repeated;
    repeated.reserve(found.size());
    for (usize i = 0; i < found.size(); ++i) repeated.push(u8{0});
    for (usize g = 0; g < order.size();) {
        usize h = g + 1;
        while (h < order.size() && found[order[h]].key == found[order[g]].key) {
            repeated[order[h]] = 1;
            ++h;
        }
        found[order[g]].value = found[order[h - 1]].value;
        g = h;
    }
    Vec<SectionPair> pairs;
    for (usize i = 0; i < found.size(); ++i)
        if (!repeated[i]) pairs.push(found[i]);
    return pairs;
}

bool read_bool(Str text, bool& out) {
    Str t = utf8::trim(text);
    constexpr Str yes[] = {"true", "yes", "on", "1"};
    constexpr Str no[] = {"false", "no", "off", "0"};
    for (Str word : yes)
        if (equals_ignore_ascii_case(t, word)) {
            out = true;
            return true;
        }
    for (Str word : no)
        if (equals_ignore_ascii_case(t, word)) {
            out = false;
            return true;
        }
    return false;
}

bool read_uint(Str text, u64& out) {
    Str t = utf8::trim(text);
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
            return false;
        if (value > (~u64{0} - digit) / base) return false;
        value = value * base + digit;
        any_digit = true;
    }
    if (!any_digit) return false;
    out = value;
    return true;
}

bool parse_float(Str text, float& out) {
    usize i = 0;
    u32 sign = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-';
    Str rest = text.drop(i);
    if (equals_ignore_ascii_case(rest, "inf") || equals_ignore_ascii_case(rest, "infinity")) {
        out = from_bits(sign, float_inf_bits);
        return true;
    }
    if (equals_ignore_ascii_case(rest, "nan")) {
        out = from_bits(sign, float_nan_bits);
        return true;
    }

    // value = digits * 10^(scale + written exponent)
    Big digits;
    usize digit_count = 0;
    i64 scale = 0;
    bool any_digit = false, tail_nonzero = false;
    auto take = [&](char c, bool fraction) {
        any_digit = true;
        u32 d = u32(c - '0');
        if (digit_count == 0 && d == 0) {
            if (fraction && scale > -exponent_limit) --scale;
            return;
        }
        if (digit_count < kept_digits) {
            digits.mul_add(10, d);
            ++digit_count;
            if (fraction) --scale;
        } else {
            tail_nonzero |= d != 0;
            if (!fraction && scale < exponent_limit) ++scale;
        }
    };
    for (; i < text.size() && ascii_digit(text[i]); ++i) take(text[i], false);
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && ascii_digit(text[i]); ++i) take(text[i], true);
    if (!any_digit) return false;
    i64 exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        bool exponent_digit = false;
        for (; i < text.size() && ascii_digit(text[i]); ++i) {
            exponent_digit = true;
            if (exponent < exponent_limit) exponent = exponent * 10 + (text[i] - '0');
        }
        if (!exponent_digit) return false;
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) return false;

    if (digit_count == 0) {
        out = from_bits(sign, 0);
        return true;
    }
    // A non-zero tail lies strictly between two kept-digit neighbours, where no breakpoint
    // can be: one more digit 1 stands for it exactly enough.
    if (tail_nonzero) {
        digits.mul_add(10, 1);
        ++digit_count;
        --scale;
    }
    out = from_bits(sign, round_to_float(digits, digit_count, scale + exponent));
    return true;
}

bool read_float(Str text, float minimum, float maximum, float& out) {
    float value;
    if (!parse_float(utf8::trim(text), value)) return false;
    if (!is_finite(value) || !(value >= minimum && value <= maximum)) return false;
    out = value;
    return true;
}

Str read_text(Str text) {
    return utf8::trim(text);
}

// Indices of the first occurrence of every distinct name, in list order; sorting keeps
// this fast for a file with very many sections.
Vec<usize> first_occurrences(const Vec<Str>& names) {
    Vec<usize> order;
    order.reserve(names.size());
    for (usize i = 0; i < names.size(); ++i) order.push(i);
    sort(order.data(), order.size(), [&names](usize a, usize b) {
        int c = names[a].compare(names[b]);
        return c < 0 || (c == 0 && a < b);
    });
    Vec<usize> firsts;
    for (usize g = 0; g < order.size(); ++g)
        if (g == 0 || !(names[order[g]] == names[order[g - 1]])) firsts.push(order[g]);
    sort(firsts.data(), firsts.size(), [](usize a, usize b) { return a < b; });
    return firsts;
}

} // namespace mirel::config
