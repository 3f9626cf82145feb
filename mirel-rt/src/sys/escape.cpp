/*
 * Scans the text once and copies it in runs: ordinary bytes are only passed over, and a run is
 * appended when a character to escape, or the end, is reached.
 */
#include "sys/escape.h"

namespace mirel {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool is_c0_or_del(u8 b) {
    return b < 0x20 || b == 0x7F;
}

// The length of a NEL, LS or PS encoding at `pos`, or 0.
usize line_break_scalar_at(Str text, usize pos) {
    // The size checks come before each further byte, so a sequence cut off at the end of the text
    // gives 0 and is kept as it is.
    u8 b0 = text.byte(pos);
    if (b0 == 0xC2 && pos + 1 < text.size() && text.byte(pos + 1) == 0x85) return 2;
    if (b0 == 0xE2 && pos + 2 < text.size() && text.byte(pos + 1) == 0x80 &&
        (text.byte(pos + 2) == 0xA8 || text.byte(pos + 2) == 0xA9))
        return 3;
    return 0;
}

} // namespace

void append_escaped(String& out, Str text) {
    usize plain_from = 0;
    for (usize i = 0; i < text.size();) {
        u8 b = text.byte(i);
        usize special = is_c0_or_del(b) ? 1 : (b >= 0xC2 ? line_break_scalar_at(text, i) : 0);
        if (!special) {
            ++i;
            continue;
        }
        out.append(text.substr(plain_from, i - plain_from));
        // The three named escapes go first, as `special` is 1 for them too; 0x1B falls through to
        // \x1b.
        if (b == '\n') {
            out.append("\\n");
        } else if (b == '\r') {
            out.append("\\r");
        } else if (b == '\t') {
            out.append("\\t");
        } else if (special == 1) {
            out.append("\\x");
            out.push(hex_digits[b >> 4]);
            out.push(hex_digits[b & 0xF]);
        } else if (special == 2) {
            out.append("\\u{85}");
        } else {
            out.append(text.byte(i + 2) == 0xA8 ? Str("\\u{2028}") : Str("\\u{2029}"));
        }
        // Skips the whole encoding, so none of its bytes enters the next run.
        i += special;
        plain_from = i;
    }
    out.append(text.substr(plain_from, text.size() - plain_from));
}

} // namespace mirel
