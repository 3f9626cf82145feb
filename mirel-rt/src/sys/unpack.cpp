/*
 * Decodes a packed stream in one pass, checking each item against the remaining input and output
 * before copying it. Damage gives an error, but bytes already written to the output stay there.
 */
#include "sys/unpack.h"

namespace mirel::unpack {
namespace {

constexpr Error broken() {
    return Error::invalid_argument("packed data is damaged");
}

} // namespace

Status into(Str packed, Str dictionary, char* out, usize out_size) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(packed.data());
    usize in_size = packed.size();
    usize at = 0;
    usize written = 0;
    while (at < in_size) {
        unsigned c = in[at++];
        if (c < 0x80) {
            usize count = c + 1;
            // Compares with what is left instead of adding to the positions, so the sums can't
            // overflow.
            if (count > in_size - at || count > out_size - written) return broken();
            for (usize i = 0; i < count; ++i) out[written + i] = char(in[at + i]);
            at += count;
            written += count;
            continue;
        }
        if (at >= in_size) return broken();
        usize distance = in[at++];
        if (distance >= 0x80) {
            if (at >= in_size) return broken();
            // The bytes 0x81 0x02 give 1 << 8 | 2 = 258, and the increment below makes it 259.
            distance = (distance & 0x7F) << 8 | in[at++];
        }
        distance += 1;
        usize count = (c & 0x7F) + min_copy;
        // With 2 bytes written and a 10-byte dictionary, distance 12 is the farthest allowed and
        // reads dictionary[10 - (12 - 2)], its first byte.
        if (count > out_size - written || distance > written + dictionary.size()) return broken();
        // Byte by byte: a copy may overlap its own output, and its start may lie in the
        // dictionary while its end lies in the output.
        for (usize i = 0; i < count; ++i, ++written)
            out[written] = distance <= written
                               ? out[written - distance]
                               : dictionary[dictionary.size() - (distance - written)];
    }
    if (written != out_size) return broken();
    return {};
}

} // namespace mirel::unpack
