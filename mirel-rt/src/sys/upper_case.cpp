#include "sys/upper_case.h"

#include "sys/utf8.h"

namespace mirel::sys {
namespace {

struct UpperRange {
    u32 first;
    u32 last;
    u32 stride; // 0: a single scalar
    i32 delta;
};

struct UpperSpecial {
    u32 scalar;
    u32 upper[3]; // unused places 0
};

#include "sys/upper_case_table.inc"

} // namespace

void append_upper(String& out, u32 scalar) {
    for (const UpperSpecial& special : upper_specials) {
        if (special.scalar != scalar) continue;
        for (u32 c : special.upper)
            if (c) utf8::append_scalar(out, c);
        return;
    }
    // The ranges are sorted; the first one that ends at or after the scalar is the only
    // candidate.
    usize low = 0, high = sizeof(upper_ranges) / sizeof(upper_ranges[0]);
    while (low < high) {
        usize mid = (low + high) / 2;
        if (upper_ranges[mid].last < scalar)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < sizeof(upper_ranges) / sizeof(upper_ranges[0])) {
        const UpperRange& range = upper_ranges[low];
        if (scalar >= range.first &&
            (range.stride == 0 || (scalar - range.first) % range.stride == 0)) {
            utf8::append_scalar(out, u32(i64(scalar) + range.delta));
            return;
        }
    }
    utf8::append_scalar(out, scalar);
}

} // namespace mirel::sys
