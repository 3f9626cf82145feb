// The stand-in game's script functions as the framework's scan finds them, by their place in
// the game's list: for the tests of the scan and of the calls.
#pragma once

#include "engine/native_table.h"
#include "game/natives.h"

namespace sim::game {

// The game's order (`natives()`).
enum class Native : int {
    attribute_rank_get,
    attribute_set,
    player_index,
    player_character,
    character_record,
    character_points_get,
    character_points_set,
    ability_fill,
    ability_level,
    ability_unlock,
    ability_meter,
    ability_active,
    stamina_set,
    stamina_get,
    stamina_drain_set,
    stamina_recharge_set,
    lung_capacity_set,
};

inline std::uint64_t native_hash(Native native) {
    return natives()[int(native)].hash;
}

struct FoundNatives {
    mirel::NativeEntry entries[native_count] = {};

    const mirel::NativeEntry& operator[](Native native) const { return entries[int(native)]; }
};

// One scan of the game the module sees now for every one of them.
inline FoundNatives find_natives() {
    mirel::u64 hashes[native_count];
    for (int i = 0; i < native_count; ++i) hashes[i] = natives()[i].hash;
    FoundNatives found;
    mirel::engine::find_handlers(hashes, native_count, found.entries);
    return found;
}

} // namespace sim::game
