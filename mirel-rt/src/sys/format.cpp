/*
 * Expands templates with `{}` and `{:spec}` placeholders into a `String`. `format_args` walks the
 * template, `parse_spec` reads what follows the colon, and `append_arg` picks the writer for the
 * argument's kind. Arguments are taken strictly in order. Numbers are built in stack buffers
 * first, because padding needs the finished length.
 */
#include "sys/format.h"

#include "config/float_text.h"
#include "sys/optional.h"

namespace mirel {
namespace {

// The defaults are those of a bare `{}`. A `precision` of -1 means none was written, which differs
// from 0; only the float writer reads it.
struct Spec {
    char fill = ' ';
    char align = 0; // '<', '>', or 0 for the kind's default
    bool alternate = false;
    bool zero = false;
    usize width = 0;
    int precision = -1;
    char type = 0; // 'x', 'X' or 0
};

// Digits at `i` as a number no larger than `limit`; nothing when it is larger.
Optional<usize> parse_bounded(Str s, usize& i, usize limit) {
    usize value = 0;
    for (; i < s.size() && ascii_digit(s[i]); ++i) {
        value = value * 10 + usize(s[i] - '0');
        // Checked at every digit, so a long run of digits stops here before it can overflow. With
        // no digit at all the result is 0 and `i` does not move.
        if (value > limit) return {};
    }
    return value;
}

// Nothing when the width or precision is beyond its limit.
Optional<Spec> parse_spec(Str s) {
    Spec spec;
    usize i = 0;
    // The second character is tried first, since any character may be the fill: "*>8" fills with
    // '*', and "<>8" with '<'.
    if (s.size() >= 2 && (s[1] == '<' || s[1] == '>')) {
        spec.fill = s[0];
        spec.align = s[1];
        i = 2;
    } else if (!s.empty() && (s[0] == '<' || s[0] == '>')) {
        spec.align = s[0];
        i = 1;
    }
    if (i < s.size() && s[i] == '#') spec.alternate = true, ++i;
    // Taken before the width, so "06" is the zero flag and width 6.
    if (i < s.size() && s[i] == '0') spec.zero = true, ++i;
    Optional<usize> width = parse_bounded(s, i, max_format_width);
    if (!width) return {};
    spec.width = width.value();
    if (i < s.size() && s[i] == '.') {
        ++i;
        // A point without digits gives precision 0, so no decimals.
        Optional<usize> precision = parse_bounded(s, i, max_format_precision);
        if (!precision) return {};
        spec.precision = int(precision.value());
    }
    if (i < s.size()) spec.type = s[i];
    return spec;
}

// Digits of `value` in `base`, written backwards into `buf`; returns the count.
usize digits(u64 value, unsigned base, bool upper, char* buf) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    usize n = 0;
    // Runs at least once, so that 0 gives "0" and not an empty text.
    do {
        buf[n++] = set[value % base];
        value /= base;
    } while (value);
    return n;
}

void append_number(String& out, const Spec& spec, bool negative, u64 magnitude) {
    // The longest u64 has 20 decimal digits.
    char buf[24];
    bool hex = spec.type == 'x' || spec.type == 'X';
    usize n = digits(magnitude, hex ? 16 : 10, spec.type == 'X', buf);
    // In reading order, appended at once: a byte at a time costs a call each at -Os.
    char ordered[24];
    for (usize i = 0; i < n; ++i) ordered[i] = buf[n - 1 - i];
    Str number(ordered, n);
    Str prefix;
    if (negative)
        prefix = Str("-");
    else if (hex && spec.alternate)
        prefix = Str("0x");
    usize len = prefix.size() + n;
    // Zeros go between prefix and digits: -42 with "06" becomes -00042, and 42 with "#06x" becomes
    // 0x002a. An explicit alignment turns this off and pads with the fill instead.
    if (spec.zero && !spec.align) {
        out.append(prefix);
        if (spec.width > len) out.append_repeated('0', spec.width - len);
    } else {
        usize pad = spec.width > len ? spec.width - len : 0;
        // Numbers stand on the right unless '<' was asked for.
        if (spec.align != '<') out.append_repeated(spec.fill, pad);
        out.append(prefix);
        out.append(number);
        if (spec.align == '<') out.append_repeated(spec.fill, pad);
        return;
    }
    out.append(number);
}

void append_padded_text(String& out, const Spec& spec, Str text) {
    // The width counts bytes, so a non-ASCII character in UTF-8 takes up more than one of them.
    // Text stands on the left unless '>' was asked for.
    usize pad = spec.width > text.size() ? spec.width - text.size() : 0;
    if (spec.align == '>') out.append_repeated(spec.fill, pad);
    out.append(text);
    if (spec.align != '>') out.append_repeated(spec.fill, pad);
}

// Sign, at most 20 whole digits, the point and at most `max_format_precision` decimals.
constexpr usize float_text_room = 32;

// The number is put together on the stack, as it is padded only once it is complete.
class FloatText {
  public:
    void append(Str part) {
        for (char c : part) push(c);
    }
    void push(char c) {
        MIREL_CHECK(size_ < float_text_room, "number text too long");
        bytes_[size_++] = c;
    }
    Str view() const { return Str(bytes_, size_); }

  private:
    char bytes_[float_text_room];
    usize size_ = 0;
};

void append_float(String& out, const Spec& spec, double v) {
    Spec right = spec;
    // The finished number goes through the text padding, whose own default is left.
    if (!right.align) right.align = '>';
    // NaN is the one value unequal to itself; the bounds keep out the infinities.
    bool finite = v == v && v <= 1.7e308 && v >= -1.7e308;
    // A value that survives the round trip through float is written in its shortest form. The
    // double 0.1 does not survive it and gets six decimals, while a float 0.1 widened to double
    // does.
    if (spec.precision < 0 && finite && double(float(v)) == v) {
        String shortest;
        config::append_shortest(shortest, float(v));
        append_padded_text(out, right, shortest.view());
        return;
    }
    FloatText text;
    if (v != v) {
        text.append("NaN");
    } else if (v > 1.7e308 || v < -1.7e308) {
        text.append(v < 0 ? Str("-inf") : Str("inf"));
    } else {
        int precision = spec.precision < 0 ? 6 : spec.precision;
        bool negative = v < 0;
        if (negative) v = -v;
        double scale = 1;
        for (int i = 0; i < precision; ++i) scale *= 10;
        // Values beyond 2^63 are printed only approximately; nothing here logs such values.
        double scaled = v * scale + 0.5;
        // Converting a double beyond the u64 range is undefined, so large values are capped before
        // the cast.
        u64 whole = scaled >= 9.2e18 ? ~u64{0} : static_cast<u64>(scaled);
        u64 unit = static_cast<u64>(scale);
        // Decided after rounding: -0.001 at precision 2 leaves `whole` at 0 and prints 0.00
        // without a minus.
        if (negative && whole) text.push('-');
        char buf[24];
        for (usize i = digits(whole / unit, 10, false, buf); i > 0; --i) text.push(buf[i - 1]);
        if (precision > 0) {
            text.push('.');
            char frac[max_format_precision];
            u64 rest = whole % unit;
            // Filled from the last place backwards, which keeps leading zeros: a rest of 5 at
            // precision 3 becomes 005.
            for (int i = precision - 1; i >= 0; --i) {
                frac[i] = char('0' + rest % 10);
                rest /= 10;
            }
            text.append(Str(frac, usize(precision)));
        }
    }
    append_padded_text(out, right, text.view());
}

void append_arg(String& out, const Spec& spec, const FormatArg& arg) {
    switch (arg.kind) {
    case FormatArg::Kind::Text:
        append_padded_text(out, spec, arg.text);
        break;
    case FormatArg::Kind::Char:
        append_padded_text(out, spec, Str(&arg.c, 1));
        break;
    case FormatArg::Kind::Signed:
        // Negated as unsigned, because the smallest i64 has no positive counterpart: its
        // magnitude, 2^63, fits only a u64.
        append_number(out, spec, arg.s < 0, arg.s < 0 ? u64(0) - u64(arg.s) : u64(arg.s));
        break;
    case FormatArg::Kind::Unsigned:
        append_number(out, spec, false, arg.u);
        break;
    case FormatArg::Kind::Float:
        append_float(out, spec, arg.f);
        break;
    }
}

} // namespace

void append_uint(String& out, u64 value) {
    char buf[24];
    usize n = digits(value, 10, false, buf);
    char ordered[24];
    for (usize i = 0; i < n; ++i) ordered[i] = buf[n - 1 - i];
    out.append(Str(ordered, n));
}

// Doubled braces are tested first, so a '{' that gets past them opens a placeholder. One that is
// never closed is copied with the rest of the template.
void format_args(String& out, Str tmpl, const FormatArg* args, usize count) {
    usize next = 0;
    for (usize i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        if (c == '{' && i + 1 < tmpl.size() && tmpl[i + 1] == '{') {
            out.push('{');
            ++i;
        } else if (c == '}' && i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
            out.push('}');
            ++i;
        } else if (c == '{') {
            usize close = tmpl.find('}', i);
            if (close == Str::npos) {
                out.append(tmpl.drop(i));
                return;
            }
            Str inner = tmpl.substr(i + 1, close - i - 1);
            // Content that does not start with a colon is ignored: "{name}" acts like "{}".
            Optional<Spec> spec = inner.starts_with(':') ? parse_spec(inner.drop(1)) : Spec{};
            // A refused spec is copied as written, braces included; a placeholder with no argument
            // left writes nothing.
            if (!spec)
                out.append(tmpl.substr(i, close - i + 1));
            else if (next < count)
                append_arg(out, spec.value(), args[next]);
            // Counts for a refused spec too, so the later placeholders keep their own arguments.
            ++next;
            i = close;
        } else {
            // The literal text up to the next brace, at once.
            usize end = i + 1;
            while (end < tmpl.size() && tmpl[end] != '{' && tmpl[end] != '}') ++end;
            out.append(tmpl.substr(i, end - i));
            // The loop's own step moves on to `end`. The search began one past `i`, so a single
            // '}' is copied as text and the loop still advances.
            i = end - 1;
        }
    }
}

} // namespace mirel
