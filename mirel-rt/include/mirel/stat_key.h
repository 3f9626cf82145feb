// A game stat's name: three words, the first and last usually hashes of names. Names hash the
// way the game hashes its stat names.
#pragma once

#include "mirel/str.h"

namespace mirel {

struct StatKey {
    u32 base = 0;
    u32 field = 0;
    u32 scope = 0;

    constexpr bool operator==(const StatKey&) const = default;
};

// One-at-a-time over the name's bytes with ASCII letters lowered: the game keeps stat names
// case-blind. The empty name hashes to 0.
constexpr u32 stat_name_hash(Str name) {
    u32 h = 0;
    for (usize i = 0; i < name.size(); ++i) {
        h += u8(ascii_lower(name[i]));
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

} // namespace mirel
