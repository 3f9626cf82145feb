#include "speech/char_width.h"

#include "sys/utf8.h"

namespace mirel::speech {
namespace {

struct AdvanceRange {
    u16 first;
    u16 last;
    u16 start; // index of `first`'s advance in advance_steps
};

#include "speech/char_width_table.inc"

static_assert(advance_ranges[0].first == 0x20 && advance_ranges[0].last == 0x7E &&
                  advance_ranges[0].start == 0,
              "the table starts with printable ASCII, read directly");

constexpr float steps_per_em = 128.0f;
// Characters the table does not hold: East Asian wide forms take a whole em, anything else
// the width of a broad Latin letter, so that a line measures no narrower than it is drawn.
constexpr float wide_em = 1.0f;
constexpr float other_em = 0.62f;

bool zero_width(u32 c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x300 && c <= 0x36F) ||
           (c >= 0x200B && c <= 0x200F) || c == 0xFEFF;
}

bool east_asian_wide(u32 c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

float advance_em(u32 c) {
    if (c >= 0x20 && c <= 0x7E) return advance_steps[c - 0x20] / steps_per_em;
    // The ranges are sorted: the first one that ends at or after `c` is the only candidate.
    usize low = 0, high = sizeof(advance_ranges) / sizeof(advance_ranges[0]);
    while (low < high) {
        usize mid = (low + high) / 2;
        if (advance_ranges[mid].last < c)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < sizeof(advance_ranges) / sizeof(advance_ranges[0]) &&
        advance_ranges[low].first <= c) {
        const AdvanceRange& r = advance_ranges[low];
        return advance_steps[r.start + (c - r.first)] / steps_per_em;
    }
    if (zero_width(c)) return 0;
    return east_asian_wide(c) ? wide_em : other_em;
}

} // namespace

float font_px(float size_percent) {
    // Written so that NaN fails the test too.
    if (!(size_percent > 0)) return 0;
    return font_px_at_full_size * size_percent / 100.0f;
}

float char_width(u32 scalar, float size_percent) {
    return advance_em(scalar) * font_px(size_percent);
}

float text_width(Str text, float size_percent) {
    float ems = 0;
    for (usize pos = 0; pos < text.size();) {
        u8 b = text.byte(pos);
        if (b >= 0x20 && b <= 0x7E) {
            ems += advance_steps[b - 0x20] / steps_per_em;
            ++pos;
            continue;
        }
        if (b < 0x80) {
            ems += advance_em(b);
            ++pos;
            continue;
        }
        // Two-byte sequences (the accented Latin, Greek and Cyrillic letters) read in place.
        if (b >= 0xC2 && b <= 0xDF && pos + 1 < text.size() &&
            (text.byte(pos + 1) & 0xC0) == 0x80) {
            ems += advance_em(u32(b & 0x1F) << 6 | (text.byte(pos + 1) & 0x3F));
            pos += 2;
            continue;
        }
        Optional<utf8::Decoded> c = utf8::decode(text, pos);
        if (c) {
            ems += advance_em(c.value().scalar);
            pos += c.value().length;
        } else {
            ems += advance_em(0xFFFD);
            ++pos;
        }
    }
    return ems * font_px(size_percent);
}

float lines_height(u32 lines, float size_percent) {
    return static_cast<float>(lines) * line_height(size_percent);
}

float line_height(float size_percent) {
    return line_pitch_em * font_px(size_percent);
}

} // namespace mirel::speech
