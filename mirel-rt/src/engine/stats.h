// Game stats named by a three-word key, handed to the game as a 16-byte record.
#pragma once

#include "mirel/stat_key.h"
#include "sys/optional.h"
#include "sys/str.h"

namespace mirel {

// The record the game's stat functions read: the key's three words, then a closing word.
struct StatKeyRecord {
    u32 words[4];

    constexpr explicit StatKeyRecord(StatKey key)
        : words{key.base, key.field, key.scope, 0xFFFFFFFF} {}
};
static_assert(sizeof(StatKeyRecord) == 16);

namespace engine {

// Whether the game has the stat registered; false also off the measured build.
bool stat_exists(StatKey key);
Optional<i32> stat_read_int(StatKey key);
Optional<float> stat_read_float(StatKey key);
// Resolves the key, then writes; true only when the game accepted the value.
bool stat_write_int(StatKey key, i32 value);
// The game gives no answer for a float write.
void stat_write_float(StatKey key, float value);

} // namespace engine
} // namespace mirel
