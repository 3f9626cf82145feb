// Questions the game answers in the same frame: line probes and a ped's head position.
#include "world/world.h"

namespace mirel {
namespace {

using engine::HeadBone;
using engine::WorldEntry;

inline constexpr Str ends_not_finite = "the ends must be finite";
inline constexpr Str probe_too_long = "probes are at most 5 km long";
inline constexpr Str no_free_shape_test = "the game has no free shape test";
inline constexpr Str probe_gave_no_result = "the probe gave no result";
inline constexpr Str empty_handle = "the handle is empty";
inline constexpr Str no_skeleton = "the ped has no skeleton";
inline constexpr Str skeleton_unreadable = "the ped's skeleton isn't readable";
inline constexpr Str no_head_bone = "the ped has no head bone";
inline constexpr Str head_bone_unreadable = "the ped's head bone isn't readable";

bool finite(Vec3 v) {
    return __builtin_isfinite(v.x) && __builtin_isfinite(v.y) && __builtin_isfinite(v.z);
}

// Compared squared, in double, so that 5000 m is accepted and the next float above is not.
bool within_probe_length(Vec3 a, Vec3 b) {
    // Each operand is widened before the subtraction, so no rounding to float happens on the way.
    // From (0, 0, 0) to (3000, 4000, 0) the sum is 25,000,000, which equals 5000 squared and
    // passes.
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    double limit = max_probe_length_m;
    return dx * dx + dy * dy + dz * dz <= limit * limit;
}

} // namespace

Result<ProbeHit> World::probe(Vec3 start, Vec3 end, Optional<EntityRef> ignore) {
    // Finiteness is tested before length because a NaN makes the length comparison false, and the
    // caller would be told that the probe is too long.
    if (!finite(start) || !finite(end)) return Error::invalid_argument(ends_not_finite);
    if (!within_probe_length(start, end)) return Error::invalid_argument(probe_too_long);
    ScriptHandle ignored;
    if (ignore) {
        // An entity to ignore that has no script handle fails the whole probe, rather than letting
        // the line run and perhaps hit that entity.
        ignored = MIREL_TRY(engine::script_handle(ignore.value()));
    }
    MIREL_TRY(game_.require_all({WorldEntry::shape_test_start, WorldEntry::shape_test_result}));

    const float from[3] = {start.x, start.y, start.z};
    const float to[3] = {end.x, end.y, end.z};
    u32 test = game_.get<WorldEntry::shape_test_start>()(from, to, probe_intersection_flags,
                                                         ignore ? ignored.words : nullptr);
    // A test id of 0 means that no test was started, so there is no result to ask for.
    if (test == 0) return Error::refused(no_free_shape_test);
    engine::ShapeTestRecord record;
    if (!game_.get<WorldEntry::shape_test_result>()(test, &record))
        return Error::refused(probe_gave_no_result);

    ProbeHit hit;
    hit.hit = record.hit != 0;
    hit.position = {record.position[0], record.position[1], record.position[2]};
    hit.normal = {record.normal[0], record.normal[1], record.normal[2]};
    // A miss, or a hit on something that is not an entity, is still a success: position and normal
    // are filled from the record and the entity fields keep their defaults.
    if (!hit.hit || !record.hit_entity) return hit;
    ScriptHandle handle{{record.entity[0], record.entity[1]}};
    if (!handle.valid()) return Error::invalid_argument(empty_handle);
    // This entry is required only here, so probes that hit no entity work without it.
    MIREL_TRY(game_.require(WorldEntry::entity_of_handle));
    u32 kind = 0;
    u64 address = game_.get<WorldEntry::entity_of_handle>()(handle.words, &kind);
    // The range check comes before the cast to EntityKind below. As kind is unsigned, the upper
    // bound alone is enough.
    if (address == 0 || kind >= entity_kind_count) return Error::entity_gone();
    hit.entity = MIREL_TRY(engine::entity_ref(EntityKind(kind), address));
    hit.entity_handle = handle;
    return hit;
}

Result<ScriptHandle> World::vehicle_handle(const EntityRef& ped) {
    // Called only for its error: a ped without a script handle is turned away before its address
    // reaches the game.
    MIREL_TRY(engine::script_handle(ped));
    MIREL_TRY(game_.require(WorldEntry::ped_vehicle));
    u64 vehicle = game_.get<WorldEntry::ped_vehicle>()(ped.address);
    // On foot is a success with an empty handle, so callers must test the handle as well as the
    // result.
    if (vehicle == 0) return ScriptHandle{};
    EntityRef ref = MIREL_TRY(engine::entity_ref(EntityKind::Vehicle, vehicle));
    return engine::script_handle(ref);
}

Result<Vec3> World::head_position(const EntityRef& ped) {
    // Only a ped whose pool entry still holds has a head to find.
    MIREL_TRY(engine::script_handle(ped));
    MIREL_TRY(game_.require(WorldEntry::head_position));
    float at[3] = {};
    switch (HeadBone(game_.get<WorldEntry::head_position>()(ped.address, at))) {
    case HeadBone::found:
        break;
    case HeadBone::no_skeleton:
        return Error::refused(no_skeleton);
    case HeadBone::no_head_bone:
        return Error::refused(no_head_bone);
    case HeadBone::head_bone_unreadable:
        return Error::refused(head_bone_unreadable);
    case HeadBone::skeleton_unreadable:
    // A value outside the enumeration is reported like an unreadable skeleton, so at is used only
    // after found.
    default:
        return Error::refused(skeleton_unreadable);
    }
    Vec3 head{at[0], at[1], at[2]};
    // Even after found the coordinates are checked, so callers never receive a NaN or infinite
    // position.
    if (!finite(head)) return Error::refused(head_bone_unreadable);
    return head;
}

} // namespace mirel
