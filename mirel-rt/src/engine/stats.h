// Game stats named by a three-word key, and the character chain that says whose stats they
// are. The key is handed to the game as a 16-byte record; names hash the way the game hashes
// its stat names.
#pragma once

#include "engine/native_table.h"
#include "sys/optional.h"
#include "sys/str.h"

namespace mirel {

struct StatKey {
    u32 base = 0;
    u32 field = 0;
    u32 scope = 0;

    constexpr bool operator==(const StatKey&) const = default;
};

// The record the game's stat functions read: the key's three words, then a closing word.
struct StatKeyRecord {
    u32 words[4];

    constexpr explicit StatKeyRecord(StatKey key)
        : words{key.base, key.field, key.scope, 0xFFFFFFFF} {}
};
static_assert(sizeof(StatKeyRecord) == 16);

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

// Who is being played: the player's index, the character's identity and the record that
// holds the character's attribute points. Read afresh on every use; a load or a character
// switch changes it.
struct CharacterChain {
    u32 player_index = 0;
    u32 character = 0;
    u32 record = 0;
};

namespace engine {

// Whether the game has the stat registered; false also off the measured build.
bool stat_exists(StatKey key);
Optional<i32> stat_read_int(StatKey key);
Optional<float> stat_read_float(StatKey key);
// Resolves the key, then writes; true only when the game accepted the value.
bool stat_write_int(StatKey key, i32 value);
// The game gives no answer for a float write.
void stat_write_float(StatKey key, float value);

// The chain, when all three of its natives were found.
Optional<CharacterChain> character_chain(const NativeTable& natives);

} // namespace engine
} // namespace mirel
