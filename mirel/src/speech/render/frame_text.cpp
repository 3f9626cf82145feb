/*
 * Writes draw items as the tab-separated text the speech movie takes. Floats become whole numbers
 * through saturating conversions first, so that no value, however large or NaN, makes an undefined
 * cast.
 */
#include "speech/render/frame_text.h"

#include "sys/format.h"

namespace mirel::speech {
namespace {

constexpr float i32_top = 2147483520.0f; // the largest float below 2^31

u32 saturating_uint(float v) {
    i32 n = saturating_int(v);
    return n > 0 ? u32(n) : 0;
}

u32 percent_of(float opacity) {
    // The half rounds to the nearest percent: 0.756 gives 76.1, cut to 76. Negative and NaN
    // opacities end as 0.
    float percent = opacity * 100.0f + 0.5f;
    u32 n = saturating_uint(percent);
    return n > 100 ? 100 : n;
}

} // namespace

i32 saturating_int(float v) {
    if (v != v) return 0;
    if (v >= i32_top) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return i32(v);
}

void append_frame_item(String& out, const DrawItem& item) {
    if (!out.empty()) out.push('\n');
    out.push(item.kind == ItemKind::Bubble ? 'b' : 's');
    // Built field by field: the host rebuilds up to 48 of these every tick.
    for (i32 v : {saturating_int(item.x), saturating_int(item.y)}) {
        out.push('	');
        if (v < 0) out.push('-');
        // Negated as 64-bit unsigned, because -2147483648 has no positive counterpart in 32 bits;
        // -5 writes the sign, then 5.
        append_uint(out, v < 0 ? u64(0) - u64(i64(v)) : u64(v));
    }
    for (u32 v : {item.size_percent, percent_of(item.opacity), item.colour & 0xFFFFFF,
                  saturating_uint(item.width), saturating_uint(item.height), item.lines}) {
        out.push('	');
        append_uint(out, v);
    }
    out.push('	');
    out.append(item.text);
    out.push('\t');
    out.append(item.label);
}

} // namespace mirel::speech
