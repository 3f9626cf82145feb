/*
 * Finds the address of each world function in the running game. `address` takes the entry's row,
 * tries the fixed address if the row names one, and otherwise asks the export cache for the name;
 * `has`, `require`, `require_all` and the typed `get` all rest on it. None of these calls the
 * function found. `get` returns a null pointer for a missing entry, so a caller has to establish
 * that the entry exists before calling through it.
 */
#include "engine/world_functions.h"

#include "engine/fixed_build.h"
#include "engine/game_exports.h"
#include "sys/fatal.h"

namespace mirel::engine {
namespace {

using E = WorldEntry;

// Indexed directly by entry value, so a new entry needs its row at the same position as in
// `WorldEntry`, plus a signature for `get`. A 0 in the third column means the function is found by
// export name alone.
constexpr WorldRow rows[world_entry_count] = {
    {E::vehicle_ready, "mirel_world_vehicle_ready", 0,
     "the game's vehicle set-up state isn't available on this build"},
    {E::seat_accepts, "mirel_world_seat_accepts", 0,
     "the game's seat check isn't available on this build"},
    {E::seat_ped, "mirel_world_seat_ped", 0,
     "the game's seat command isn't available on this build"},
    {E::ped_vehicle, "mirel_world_ped_vehicle", 0,
     "the game's ped vehicle lookup isn't available on this build"},
    {E::ped_inventory, "mirel_world_ped_inventory", 0,
     "the game's ped inventory isn't available on this build"},
    {E::inventory_has_weapon, "mirel_world_inventory_has_weapon", 0,
     "the game's inventory lookup isn't available on this build"},
    {E::equip_weapon, "mirel_world_equip_weapon", 0,
     "the game's equip request isn't available on this build"},
    {E::script_equip_weapon, "mirel_world_script_equip_weapon", 0,
     "the game's script equip isn't available on this build"},
    {E::shape_test_start, "mirel_world_shape_test_start", 0,
     "the game's shape test isn't available on this build"},
    {E::shape_test_result, "mirel_world_shape_test_result", 0,
     "the game's shape test result isn't available on this build"},
    {E::entity_of_handle, "mirel_world_entity_of_handle", 0,
     "the game's script handle lookup isn't available on this build"},
    {E::head_position, "mirel_world_head_position", 0,
     "the game's skeleton isn't available on this build"},
    {E::load_collision, "mirel_world_load_collision", 0,
     "the game's collision loading isn't available on this build"},
    {E::ground_height, "mirel_world_ground_height", 0,
     "the game's ground height isn't available on this build"},
    {E::place_ped, "mirel_world_place_ped", 0,
     "the game's ped placement isn't available on this build"},
    {E::damage_values, "mirel_world_damage_values", 0,
     "the game's damage-type values aren't available on this build"},
    {E::set_damage_value, "mirel_world_set_damage_value", 0,
     "the game's damage-type setter isn't available on this build"},
    {E::set_ped_flag, "mirel_world_set_ped_flag", fixed::set_ped_flag,
     "the game's ped flag setter isn't available on this build"},
    {E::ped_flag, "mirel_world_ped_flag", 0,
     "the game's ped flag reader isn't available on this build"},
    {E::weapon_slot_count, "mirel_world_weapon_slot_count", 0,
     "the game's weapon slot records aren't available on this build"},
    {E::weapon_slot_unlimited, "mirel_world_weapon_slot_unlimited", 0,
     "the game's weapon slot flags aren't available on this build"},
    {E::set_weapon_slot_unlimited, "mirel_world_set_weapon_slot_unlimited", 0,
     "the game's weapon slot flag setter isn't available on this build"},
    {E::streaming_focus, "mirel_world_streaming_focus", 0,
     "the game's streaming focus isn't available on this build"},
    {E::set_streaming_focus, "mirel_world_set_streaming_focus", 0,
     "the game's streaming focus setter isn't available on this build"},
    {E::request_model, "mirel_world_request_model", 0,
     "the game's model requests aren't available on this build"},
    {E::model_loaded, "mirel_world_model_loaded", 0,
     "the game's model state isn't available on this build"},
    {E::release_model, "mirel_world_release_model", 0,
     "the game's model release isn't available on this build"},
};

// Out-of-order rows would pair one entry's signature with another's export. If `equip_weapon` (6)
// and `script_equip_weapon` (7) traded places, index 6 would hold entry 7 and the build would stop
// at the assertion below.
constexpr bool rows_in_entry_order() {
    for (usize i = 0; i < world_entry_count; ++i)
        if (usize(rows[i].entry) != i) return false;
    return true;
}
static_assert(rows_in_entry_order());

} // namespace

const WorldRow& world_row(WorldEntry entry) {
    // Guards the table index against an enum value cast from a number outside the list.
    MIREL_CHECK(usize(entry) < world_entry_count, "world function out of range");
    return rows[usize(entry)];
}

// Looks the entry up again on each call, so `has` followed by `get` goes through here twice; the
// export cache keeps the repeat from being a fresh name search.
u64 WorldFunctions::address(WorldEntry entry) {
    const WorldRow& row = world_row(entry);
    // A measured-build address is only used behind the build check; another build may still
    // offer the function by name.
    if (row.measured_build != 0)
        if (u64 fixed = fixed_address(row.measured_build)) return fixed;
    // Reached when the row has no fixed address or `fixed_address` gave 0. The entry's number
    // doubles as its slot in the cache, which is sized to hold one per entry.
    return exports_.address(usize(entry), row.export_name);
}

Status WorldFunctions::require(WorldEntry entry) {
    if (has(entry)) return {};
    return Error::unsupported(world_row(entry).missing);
}

// Stops at the first gap, so the order of the list decides which text the caller sees: with
// `seat_ped` and `ped_vehicle` both missing and listed that way round, the error names the seat
// command. An empty list succeeds.
Status WorldFunctions::require_all(std::initializer_list<WorldEntry> entries) {
    for (WorldEntry entry : entries)
        if (!has(entry)) return Error::unsupported(world_row(entry).missing);
    return {};
}

} // namespace mirel::engine
