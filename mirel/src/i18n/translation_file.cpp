#include "i18n/translation_file.h"

#include "sys/optional.h"
#include "sys/utf8.h"

namespace mirel::i18n {
namespace {

constexpr Str byte_order_mark = "\xEF\xBB\xBF";

// One line of a file as the reader sees it.
struct Line {
    enum class Kind : u8 { Skip, Entry, NoEquals } kind = Kind::Skip;
    bool in_section = false;
    Str section;
    Str key;
    Str raw_value;
};

class LineReader {
  public:
    explicit LineReader(Str file)
        : rest_(file.starts_with(byte_order_mark) ? file.drop(byte_order_mark.size()) : file) {}

    // The next line; nothing at the end of the file.
    Optional<Line> next() {
        if (done_) return {};
        usize newline = rest_.find('\n');
        Str text = rest_.first(newline);
        if (newline == Str::npos)
            done_ = true;
        else
            rest_ = rest_.drop(newline + 1);
        ++number_;
        return classify(utf8::trim(text));
    }
    u32 number() const { return number_; }

  private:
    Line classify(Str text) {
        Line out;
        out.in_section = in_section_;
        out.section = section_;
        if (text.empty() || text.starts_with('#')) return out;
        if (text.starts_with('[')) {
            Str inner = text.drop(1);
            section_ = utf8::trim(inner.first(inner.find(']')));
            in_section_ = true;
            return out;
        }
        usize eq = text.find('=');
        if (eq == Str::npos) {
            out.kind = Line::Kind::NoEquals;
            return out;
        }
        Str key = utf8::trim(text.first(eq));
        if (key.size() >= 2 && key.starts_with('"') && key.ends_with("\""))
            key = key.substr(1, key.size() - 2);
        out.kind = Line::Kind::Entry;
        out.key = key;
        out.raw_value = utf8::trim(text.drop(eq + 1));
        return out;
    }

    Str rest_;
    bool done_ = false;
    u32 number_ = 0;
    bool in_section_ = false;
    Str section_;
};

bool full_key_is(const Line& line, Str wanted) {
    if (!line.in_section) return line.key == wanted;
    usize prefix = line.section.size();
    return wanted.size() == prefix + 1 + line.key.size() && wanted.starts_with(line.section) &&
           wanted[prefix] == '.' && wanted.drop(prefix + 1) == line.key;
}

Optional<u32> hex_digit(char c) {
    if (c >= '0' && c <= '9') return u32(c - '0');
    if (c >= 'a' && c <= 'f') return u32(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return u32(c - 'A' + 10);
    return {};
}

// The Unicode scalar value `digits` hexadecimal digits name.
Optional<u32> read_scalar(Str digits) {
    u32 scalar = 0;
    for (char c : digits) {
        Optional<u32> d = hex_digit(c);
        if (!d) return {};
        scalar = scalar << 4 | d.value();
    }
    if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) return {};
    return scalar;
}

constexpr Error no_value = Error::not_found();

// The text of a value after its opening `"`; an empty or unclosed one is no value.
Result<String> parse_double_quoted(Str body) {
    String value;
    for (usize i = 0; i < body.size();) {
        char c = body[i];
        if (c == '"') {
            if (value.empty()) return no_value;
            return value;
        }
        if (c != '\\') {
            value.push(c);
            ++i;
            continue;
        }
        if (i + 1 >= body.size()) return no_value;
        char escape = body[i + 1];
        i += 2;
        switch (escape) {
        case '"':
            value.push('"');
            break;
        case '\\':
            value.push('\\');
            break;
        case 'n':
            value.push('\n');
            break;
        case 't':
            value.push('\t');
            break;
        case 'u':
        case 'U': {
            usize digits = escape == 'u' ? 4 : 8;
            if (body.size() - i < digits) return no_value;
            Optional<u32> scalar = read_scalar(body.substr(i, digits));
            if (!scalar) return no_value;
            utf8::append_scalar(value, scalar.value());
            i += digits;
            break;
        }
        default:
            // Not an escape: the backslash is part of the text.
            value.push('\\');
            value.push(escape);
        }
    }
    return no_value;
}

} // namespace

Result<String> parse_value(Str raw) {
    if (raw.starts_with('"')) return parse_double_quoted(raw.drop(1));
    if (!raw.starts_with('\'')) return no_value;
    usize close = raw.find('\'', 1);
    if (close == Str::npos || close == 1) return no_value;
    return String(raw.substr(1, close - 1));
}

Result<String> lookup(Str file, Str key) {
    LineReader reader(file);
    while (Optional<Line> next = reader.next()) {
        Line line = next.value();
        if (line.kind != Line::Kind::Entry || !full_key_is(line, key)) continue;
        if (Result<String> value = parse_value(line.raw_value)) return value;
    }
    return Error::not_found();
}

Vec<FileLine> read_lines(Str file) {
    Vec<FileLine> lines;
    LineReader reader(file);
    while (Optional<Line> next = reader.next()) {
        Line line = next.value();
        if (line.kind == Line::Kind::Skip) continue;
        FileLine& out = lines.emplace(FileLine{reader.number(), LineKind::NoEquals, {}, {}});
        if (line.kind == Line::Kind::NoEquals) continue;
        if (line.in_section) {
            out.key.append(line.section);
            out.key.push('.');
        }
        out.key.append(line.key);
        Result<String> value = parse_value(line.raw_value);
        out.kind = value ? LineKind::Entry : LineKind::BadValue;
        if (value) out.value = value.take();
    }
    return lines;
}

} // namespace mirel::i18n
