/*
 * Checks entity addresses against the game's own pools. `read_pool` takes a fresh copy of a pool's
 * header on each call, and `record_handle` turns a record in use into a number combining its index
 * and identity bits. References keep that number, and `script_handle` computes it again to tell
 * whether the entity is still the same one.
 */
#include "engine/entity.h"

#include "engine/fixed_build.h"

namespace mirel::engine {
namespace {

constexpr u32 pool_globals[entity_kind_count] = {
    fixed::ped_pool,      fixed::vehicle_pool,       fixed::entity_pool_kind_2,
    fixed::building_pool, fixed::entity_pool_kind_4,
};

// Also keeps an index below bit 17, where `identity_bits` begins, so the two never overlap in a
// handle.
constexpr u32 max_records = 0x20000;
constexpr u32 identity_bits = 0x07FE0000;

// The game's own pointers are 8-aligned and lie in the user part of the address space;
// anything else is not a pool.
bool plausible(u64 address) {
    return address % 8 == 0 && address >= 0x10000 && address < 0x7FFFFFFF0000;
}

// Does not check the address; `read_pool` tests the pointers it loads with `plausible` before
// following them.
template <typename T>
T read(u64 address) {
    return *reinterpret_cast<const volatile T*>(address);
}

using HandleFunction = void(MIREL_MSABI*)(u64 entity, ScriptHandle* out, i32 mode);

struct Pool {
    u64 storage;
    u32 record_size;
    u32 record_count;
    u64 flags;
    u32 in_use;
};

Optional<Pool> read_pool(EntityKind kind) {
    if (usize(kind) >= entity_kind_count) return {};
    u64 global = fixed_address(pool_globals[usize(kind)]);
    if (global == 0) return {};
    u64 pool = read<u64>(global);
    if (!plausible(pool)) return {};
    Pool p{read<u64>(pool + 0x00), read<u32>(pool + 0x08), read<u32>(pool + 0x0C),
           read<u64>(pool + 0x28), read<u32>(pool + 0x30)};
    if (!plausible(p.storage) || p.record_size == 0 || p.flags == 0) return {};
    if (p.record_count > max_records) p.record_count = max_records;
    return p;
}

Optional<u32> record_handle(const Pool& pool, u64 index) {
    u32 word = read<u32>(pool.flags + index * 4);
    if ((word & pool.in_use) != pool.in_use) return {};
    // A word of 0x00420001 at index 5 gives 0x00420005.
    return (word & identity_bits) | u32(index);
}

} // namespace

Optional<u32> pool_handle(EntityKind kind, u64 address) {
    Optional<Pool> pool = read_pool(kind);
    if (!pool) return {};
    const Pool& p = pool.value();
    if (address < p.storage) return {};
    u64 distance = address - p.storage;
    // Only the start of a record counts: with records of 0x100 bytes, a distance of 0x200 is index
    // 2, while 0x180 is refused.
    if (distance % p.record_size != 0) return {};
    u64 index = distance / p.record_size;
    if (index >= p.record_count) return {};
    return record_handle(p, index);
}

void pool_entities(EntityKind kind, Vec<EntityRef>& out) {
    Optional<Pool> pool = read_pool(kind);
    if (!pool) return;
    const Pool& p = pool.value();
    for (u32 index = 0; index < p.record_count; ++index)
        if (Optional<u32> handle = record_handle(p, index))
            out.push(EntityRef{p.storage + u64(index) * p.record_size, handle.value(), kind});
}

Result<EntityRef> entity_ref(EntityKind kind, u64 address) {
    Optional<u32> handle = pool_handle(kind, address);
    if (!handle) return Error::entity_gone();
    return EntityRef{address, handle.value(), kind};
}

Result<ScriptHandle> script_handle(const EntityRef& entity) {
    // A freed record yields nothing and changed identity bits yield another number; either way the
    // comparison fails. It comes first, so a building that is gone reports that and not the
    // refusal.
    if (pool_handle(entity.kind, entity.address) != entity.pool_handle) return Error::entity_gone();
    if (entity.kind == EntityKind::Building) return Error::refused(buildings_have_no_handle);
    ScriptHandle out;
    if (u64 function = fixed_address(fixed::script_handle))
        reinterpret_cast<HandleFunction>(function)(entity.address, &out, 2);
    if (!out.valid()) return Error::refused(entity_has_no_handle);
    return out;
}

} // namespace mirel::engine
