/*
 * Converts between UTF-8 and UTF-16 and trims white space. Everything that reads UTF-8 goes
 * through decode_at(), so the strict and the lossy functions agree on what is valid. The strict
 * ones stop at a bad sequence; the lossy ones put U+FFFD for it and go on after the bytes it
 * covers.
 */
#include "sys/utf8.h"

namespace mirel::utf8 {
namespace {

// Length of the sequence at `pos` and its value, or 0 when the bytes there are not a
// complete, shortest-form encoding of a scalar value. `bad_len` receives how many bytes
// form the maximal invalid subpart.
usize decode_at(Str s, usize pos, u32& scalar, usize& bad_len) {
    // The caller must ensure that `pos` is inside the text; only the later bytes are checked
    // against its end.
    u8 b0 = s.byte(pos);
    bad_len = 1;
    if (b0 < 0x80) {
        scalar = b0;
        return 1;
    }
    usize need;
    u32 value;
    u8 lo = 0x80, hi = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, value = b0 & 0x0F;
        // The second byte's range is narrowed here: after 0xE0 it shuts out overlong forms, after
        // 0xED the surrogates U+D800 to U+DFFF.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, value = b0 & 0x07;
        // Likewise 0xF0 must not encode anything below U+10000, nor 0xF4 anything above U+10FFFF.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (usize k = 1; k <= need; ++k) {
        if (pos + k >= s.size()) return 0;
        u8 b = s.byte(pos + k);
        u8 low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
        if (b < low || b > high) return 0;
        value = (value << 6) | (b & 0x3F);
        // Counts the bytes accepted so far: E2 82 41 fails at 41 with `bad_len` 2, so a lossy
        // reader resumes at the 41.
        bad_len = k + 1;
    }
    scalar = value;
    return need + 1;
}

} // namespace

Optional<Decoded> decode(Str text, usize pos) {
    if (pos >= text.size()) return {};
    u32 scalar;
    usize bad;
    usize n = decode_at(text, pos, scalar, bad);
    if (!n) return {};
    return Decoded{scalar, n};
}

bool valid(Str bytes) {
    for (usize pos = 0; pos < bytes.size();) {
        Optional<Decoded> c = decode(bytes, pos);
        if (!c) return false;
        pos += c.value().length;
    }
    return true;
}

// U+20AC becomes E2 82 AC. The value is not checked, so passing a surrogate or a number above
// U+10FFFF would produce invalid UTF-8.
void append_scalar(String& out, u32 c) {
    if (c < 0x80) {
        out.push(char(c));
    } else if (c < 0x800) {
        out.push(char(0xC0 | (c >> 6)));
        out.push(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push(char(0xE0 | (c >> 12)));
        out.push(char(0x80 | ((c >> 6) & 0x3F)));
        out.push(char(0x80 | (c & 0x3F)));
    } else {
        out.push(char(0xF0 | (c >> 18)));
        out.push(char(0x80 | ((c >> 12) & 0x3F)));
        out.push(char(0x80 | ((c >> 6) & 0x3F)));
        out.push(char(0x80 | (c & 0x3F)));
    }
}

String decode_lossy(Str bytes) {
    String out;
    out.reserve(bytes.size());
    for (usize pos = 0; pos < bytes.size();) {
        u32 c;
        usize bad;
        usize n = decode_at(bytes, pos, c, bad);
        if (n) {
            out.append(bytes.substr(pos, n));
            pos += n;
        } else {
            append_scalar(out, 0xFFFD);
            pos += bad;
        }
    }
    return out;
}

void append_utf16(Vec<char16_t>& out, Str text) {
    // Drops the terminator of an earlier append, so that the new text continues the string instead
    // of following a NUL.
    if (!out.empty() && out.back() == 0) out.pop();
    for (usize pos = 0; pos < text.size();) {
        u32 c;
        usize bad;
        usize n = decode_at(text, pos, c, bad);
        if (!n) c = 0xFFFD, n = bad;
        pos += n;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            c -= 0x10000;
            out.push(char16_t(0xD800 | (c >> 10)));
            out.push(char16_t(0xDC00 | (c & 0x3FF)));
        } else {
            out.push(char16_t(c));
        }
    }
    out.push(char16_t(0));
}

Vec<char16_t> to_utf16(Str text) {
    Vec<char16_t> out;
    // Enough for any input, as no sequence yields more UTF-16 units than it has bytes; the extra
    // one is the terminator.
    out.reserve(text.size() + 1);
    append_utf16(out, text);
    return out;
}

String from_utf16(const char16_t* text, usize count) {
    String out;
    for (usize i = 0; i < count; ++i) {
        u32 c = text[i];
        // A high surrogate counts only with a low one right after it, within `count`; any other
        // surrogate becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        append_scalar(out, c);
    }
    return out;
}

bool is_space(u32 c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

Str trim(Str text) {
    usize begin = 0;
    while (begin < text.size()) {
        Optional<Decoded> c = decode(text, begin);
        // Invalid bytes are not space, so trimming stops at them and keeps them.
        if (!c || !is_space(c.value().scalar)) break;
        begin += c.value().length;
    }
    usize end = text.size();
    while (end > begin) {
        // Step back to the start of the last scalar value.
        usize start = end - 1;
        while (start > begin && (text.byte(start) & 0xC0) == 0x80 && end - start < 4) --start;
        Optional<Decoded> c = decode(text, start);
        // The decoded scalar must end exactly at `end`. For a space followed by a stray 0x80, the
        // step back lands on the space, whose length 1 falls short, so both bytes stay.
        if (!c || start + c.value().length != end || !is_space(c.value().scalar)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

} // namespace mirel::utf8
