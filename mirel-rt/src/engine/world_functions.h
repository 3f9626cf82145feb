// The game functions behind the world operations: one row each. Only the ped flag setter has a
// known place in the measured build; every other row is looked up by name in the game image's
// export directory ("mirel_world_<entry>"), so a build that does not offer it makes the
// operation fail with the row's text instead of calling a guessed address.
//
// Every entry is a plain function of the platform's calling convention taking integers,
// floats and pointers; nothing here reads a game structure whose layout we would have to
// guess.
#pragma once

#include "command/native_args.h"
#include "engine/game_exports.h"
#include "sys/abi.h"
#include "sys/result.h"

#include <initializer_list>

namespace mirel::engine {

enum class WorldEntry : u8 {
    vehicle_ready,
    seat_accepts,
    seat_ped,
    ped_vehicle,
    ped_inventory,
    inventory_has_weapon,
    equip_weapon,
    script_equip_weapon,
    shape_test_start,
    shape_test_result,
    entity_of_handle,
    head_position,
    load_collision,
    ground_height,
    place_ped,
    damage_values,
    set_damage_value,
    set_ped_flag,
    ped_flag,
    weapon_slot_count,
    weapon_slot_unlimited,
    set_weapon_slot_unlimited,
    streaming_focus,
    set_streaming_focus,
    request_model,
    model_loaded,
    release_model,
};
inline constexpr usize world_entry_count = usize(WorldEntry::release_model) + 1;

struct WorldRow {
    WorldEntry entry;
    Str export_name;
    // The measured build's relative address; 0 where it is not known.
    u32 measured_build;
    // The `Unsupported` payload when this build has no such function.
    Str missing;
};

// What a finished shape test reports (the `shape_test_result` entry fills it).
struct ShapeTestRecord {
    u32 hit = 0;        // nonzero: something was hit
    u32 hit_entity = 0; // nonzero: what was hit is an entity, named by `entity`
    float position[3] = {};
    float normal[3] = {};
    u64 entity[2] = {}; // its script handle
};
static_assert(sizeof(ShapeTestRecord) == 48);

// The 19 per-damage-type values the game keeps for a ped; all 0 makes it invincible.
inline constexpr u32 damage_type_count = 19;

// `head_position` answers with one of these.
enum class HeadBone : u32 {
    found = 0,
    no_skeleton = 1,
    skeleton_unreadable = 2,
    no_head_bone = 3,
    head_bone_unreadable = 4,
};

// The signature of each entry.
template <WorldEntry E>
struct WorldSignature;
#define MIREL_WORLD_SIGNATURE(entry, ...)                                                          \
    template <>                                                                                    \
    struct WorldSignature<WorldEntry::entry> {                                                     \
        using type = __VA_ARGS__;                                                                  \
    }
// (vehicle) -> nonzero once the vehicle has finished its set-up in the game.
MIREL_WORLD_SIGNATURE(vehicle_ready, u32(MIREL_MSABI*)(u64 vehicle));
// (vehicle, seat, ped) -> nonzero when the ped is ready to be seated and the seat is free.
MIREL_WORLD_SIGNATURE(seat_accepts, u32(MIREL_MSABI*)(u64 vehicle, i32 seat, u64 ped));
// (vehicle, seat, ped): the game's seat command.
MIREL_WORLD_SIGNATURE(seat_ped, void(MIREL_MSABI*)(u64 vehicle, i32 seat, u64 ped));
// (ped) -> the vehicle the ped sits in, or 0.
MIREL_WORLD_SIGNATURE(ped_vehicle, u64(MIREL_MSABI*)(u64 ped));
// (ped) -> the ped's weapon inventory, or 0 when it has none.
MIREL_WORLD_SIGNATURE(ped_inventory, u64(MIREL_MSABI*)(u64 ped));
// (inventory, weapon hash) -> nonzero when the weapon is in it.
MIREL_WORLD_SIGNATURE(inventory_has_weapon, u32(MIREL_MSABI*)(u64 inventory, u32 weapon));
// (ped, weapon hash) -> nonzero when the game accepted the request to equip it.
MIREL_WORLD_SIGNATURE(equip_weapon, u32(MIREL_MSABI*)(u64 ped, u32 weapon));
// (ped, weapon hash): the script-level equip, which always takes the weapon in hand.
MIREL_WORLD_SIGNATURE(script_equip_weapon, void(MIREL_MSABI*)(u64 ped, u32 weapon));
// (start xyz, end xyz, intersection flags, script handle to ignore or null) -> the test's
// handle, 0 when the game has no free shape test.
MIREL_WORLD_SIGNATURE(shape_test_start, u32(MIREL_MSABI*)(const float* start, const float* end,
                                                          u32 flags, const u64* ignore));
// (test handle, record) -> nonzero when the test is ready; the record is filled then.
MIREL_WORLD_SIGNATURE(shape_test_result, u32(MIREL_MSABI*)(u32 test, ShapeTestRecord* out));
// (script handle, entity kind out) -> the entity's address, 0 when the handle names none.
MIREL_WORLD_SIGNATURE(entity_of_handle, u64(MIREL_MSABI*)(const u64* handle, u32* kind));
// (ped, xyz out) -> a `HeadBone` answer; the position is filled when found.
MIREL_WORLD_SIGNATURE(head_position, u32(MIREL_MSABI*)(u64 ped, float* out));
// (x, y, z): asks the game to load the collision around that point.
MIREL_WORLD_SIGNATURE(load_collision, void(MIREL_MSABI*)(float x, float y, float z));
// (x, y, z, height out) -> nonzero when the ground below the point is known.
MIREL_WORLD_SIGNATURE(ground_height, u32(MIREL_MSABI*)(float x, float y, float z, float* out));
// (ped, x, y, z): puts the ped at that point.
MIREL_WORLD_SIGNATURE(place_ped, void(MIREL_MSABI*)(u64 ped, float x, float y, float z));
// (ped, 19 floats out) -> nonzero when read.
MIREL_WORLD_SIGNATURE(damage_values, u32(MIREL_MSABI*)(u64 ped, float* out));
// (ped, damage type 0..18, value).
MIREL_WORLD_SIGNATURE(set_damage_value, void(MIREL_MSABI*)(u64 ped, u32 type, float value));
// (ped, flag number, on 0/1): the ped configuration flag setter.
MIREL_WORLD_SIGNATURE(set_ped_flag, void(MIREL_MSABI*)(u64 ped, u32 flag, u32 on));
// (ped, flag number) -> 1 when that ped configuration flag is on.
MIREL_WORLD_SIGNATURE(ped_flag, u32(MIREL_MSABI*)(u64 ped, u32 flag));
// (ped) -> how many weapon slot records the ped has.
MIREL_WORLD_SIGNATURE(weapon_slot_count, u32(MIREL_MSABI*)(u64 ped));
// (ped, record index) -> nonzero when that record has the unlimited flag.
MIREL_WORLD_SIGNATURE(weapon_slot_unlimited, u32(MIREL_MSABI*)(u64 ped, u32 index));
// (ped, record index): sets the record's unlimited flag.
MIREL_WORLD_SIGNATURE(set_weapon_slot_unlimited, void(MIREL_MSABI*)(u64 ped, u32 index));
// () -> the entity the game streams the world around (its address; 0: the player).
MIREL_WORLD_SIGNATURE(streaming_focus, u64(MIREL_MSABI*)());
// (entity address, 0 for the player): moves the streaming focus.
MIREL_WORLD_SIGNATURE(set_streaming_focus, void(MIREL_MSABI*)(u64 focus));
// (model hash) -> the game's request id, 0 when the game has no such model.
MIREL_WORLD_SIGNATURE(request_model, u32(MIREL_MSABI*)(u64 model));
// (model hash) -> nonzero once the model has streamed in.
MIREL_WORLD_SIGNATURE(model_loaded, u32(MIREL_MSABI*)(u64 model));
// (request id): gives the request back; the game may drop the model.
MIREL_WORLD_SIGNATURE(release_model, void(MIREL_MSABI*)(u32 request));
#undef MIREL_WORLD_SIGNATURE

const WorldRow& world_row(WorldEntry entry);

// The world functions of the current game image, looked up once per image base.
class WorldFunctions {
  public:
    // The entry's address, or 0 when this build has none.
    u64 address(WorldEntry entry);
    bool has(WorldEntry entry) { return address(entry) != 0; }
    // `Unsupported` with the row's text when the entry is missing.
    Status require(WorldEntry entry);
    // The first of `entries` that is missing, as `require` reports it.
    Status require_all(std::initializer_list<WorldEntry> entries);

    template <WorldEntry E>
    typename WorldSignature<E>::type get() {
        return reinterpret_cast<typename WorldSignature<E>::type>(address(E));
    }

  private:
    GameExportCache<world_entry_count> exports_;
};

} // namespace mirel::engine
