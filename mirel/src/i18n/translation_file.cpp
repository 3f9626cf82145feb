#include "i18n/translation_file.h"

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

    // The next line, or false at the end of the file.
    bool next(Line& out) {
        if (done_) return false;
        usize newline = rest_.find('\n');
        Str text = rest_.first(newline);
        if (newline == Str::npos)
            done_ = true;
        else
            rest_ = rest_.drop(newline + 1);
        ++number_;
        classify(utf8::trim(text), out);
        return true;
    }
    u32 number() const { return number_; }

  private:
    void classify(Str text, Line& out) {
        out = Line{};
        out.in_section = in_section_;
        out.section = section_;
        if (text.empty() || text.starts_with('#')) return;
        if (text.starts_with('[')) {
            Str inner = text.drop(1);
            section_ = utf8::trim(inner.first(inner.find(']')));
            in_section_ = true;
            return;
        }
        usize eq = text.find('=');
        if (eq == Str::npos) {
            out.kind = Line::Kind::NoEquals;
            return;
        }
        Str key = utf8::trim(text.first(eq));
        if (key.size() >= 2 && key.starts_with('"') && key.ends_with("\""))
            key = key.substr(1, key.size() - 2);
        out.kind = Line::Kind::Entry;
        out.key = key;
        out.raw_value = utf8::trim(text.drop(eq + 1));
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

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// `digits` hexadecimal digits naming a Unicode scalar value.
bool read_scalar(Str digits, u32& scalar) {
    scalar = 0;
    for (char c : digits) {
        int d = hex_digit(c);
        if (d < 0) return false;
        scalar = scalar << 4 | u32(d);
    }
    return scalar <= 0x10FFFF && (scalar < 0xD800 || scalar > 0xDFFF);
}

bool parse_double_quoted(Str body, String& value) {
    for (usize i = 0; i < body.size();) {
        char c = body[i];
        if (c == '"') return !value.empty();
        if (c != '\\') {
            value.push(c);
            ++i;
            continue;
        }
        if (i + 1 >= body.size()) return false;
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
            u32 scalar;
            if (body.size() - i < digits || !read_scalar(body.substr(i, digits), scalar))
                return false;
            utf8::append_scalar(value, scalar);
            i += digits;
            break;
        }
        default:
            // Not an escape: the backslash is part of the text.
            value.push('\\');
            value.push(escape);
        }
    }
    return false;
}

} // namespace

Result<String> parse_value(Str raw) {
    String value;
    bool entry = false;
    if (raw.starts_with('"')) {
        entry = parse_double_quoted(raw.drop(1), value);
    } else if (raw.starts_with('\'')) {
        usize close = raw.find('\'', 1);
        if (close != Str::npos) value.append(raw.substr(1, close - 1));
        entry = close != Str::npos && !value.empty();
    }
    if (!entry) return Error::not_found();
    return value;
}

Result<String> lookup(Str file, Str key) {
    LineReader reader(file);
    Line line;
    while (reader.next(line)) {
        if (line.kind != Line::Kind::Entry || !full_key_is(line, key)) continue;
        if (Result<String> value = parse_value(line.raw_value)) return value;
    }
    return Error::not_found();
}

Vec<FileLine> read_lines(Str file) {
    Vec<FileLine> lines;
    LineReader reader(file);
    Line line;
    while (reader.next(line)) {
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
