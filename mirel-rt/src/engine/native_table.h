// The script functions the mods use most, found once per mod state by scanning the game's
// code for handlers that load their hash.
#pragma once

#include "command/native_call.h"
#include "sys/abi.h"

namespace mirel {

enum class Native : u8 {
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

inline constexpr usize native_count = 17;

// In the order of `Native`.
inline constexpr u64 native_hashes[native_count] = {
    0xD6FBF21F5B371DC1, 0xA2B82B1AA25ED1FD, 0x26A8372BB81C7A4F, 0x6BB683FC651CCE47,
    0x0CDE8ACB5D22736D, 0x5BEA2E0B99571F5A, 0xC9441974E6FA0BD7, 0x8C63A2329E25363C,
    0xFBAEC2554BC03245, 0x10FE878A519C8447, 0xCB46515410D66217, 0x82569A0F4E9DDC34,
    0x76405DE098A97F2F, 0x49EC11AA34BD501D, 0x7A276DB410A5C2DD, 0xC5754B5BCBA36066,
    0xD7261ADD945BD73A,
};

inline constexpr u64 native_hash(Native native) {
    return native_hashes[usize(native)];
}

struct NativeTable {
    NativeEntry entries[native_count] = {};
    bool built = false;

    const NativeEntry& operator[](Native native) const { return entries[usize(native)]; }
};

namespace engine {

// Where the scan looks: the code range and the x64 function table (12-byte entries whose
// first word is a function's start), all relative to the image base.
struct ScanLayout {
    enum class Source : u8 { game_table, image_headers, measured_build, none };
    Source source = Source::none;
    u32 code_start = 0;
    u32 code_end = 0;
    u32 function_table = 0;
    u32 function_count = 0;
    // From the image's own headers: how far the image reaches. A header that claims code or
    // a table beyond it would have the scan read unmapped memory; 0 means no such limit.
    u32 image_size = 0;
};

// The game table when it names a code range and a function table, else the image's own
// headers, else the measured build's values.
ScanLayout choose_scan_layout();

// Fills `table` on its first call and does nothing afterwards. Never fails and logs
// nothing: a handler not found leaves its entry absent.
void build_native_table(NativeTable& table);

// One scan of the game's code for the handlers of `count` hashes: `found[i]` for `hashes[i]`,
// absent when the game has none or more than one. Logs nothing.
void find_handlers(const u64* hashes, usize count, NativeEntry* found);

} // namespace engine
} // namespace mirel
