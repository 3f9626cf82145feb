// Game entities as the framework holds them between calls: an address checked against its
// pool on every use, and the script handle the game's script functions take.
#pragma once

#include "command/native_args.h"
#include "mirel/entity.h"
#include "sys/abi.h"
#include "sys/optional.h"
#include "sys/result.h"
#include "sys/vec.h"

namespace mirel {

inline constexpr Str buildings_have_no_handle = "buildings have no script handle";
inline constexpr Str entity_has_no_handle = "the entity has no script handle";

namespace engine {

// The pool's view of `address`: its record index with the record's identity bits, when the
// record is in use; nothing when it is free or the pool or the address is implausible.
Optional<u32> pool_handle(EntityKind kind, u64 address);

// Every entity whose pool record is in use, in record order, appended to `out`.
void pool_entities(EntityKind kind, Vec<EntityRef>& out);

// A reference to the entity at `address` when its pool entry is valid.
Result<EntityRef> entity_ref(EntityKind kind, u64 address);

// The entity's script handle, after checking that its pool entry is still the same one:
// `EntityGone` when it is not, `Refused` for buildings and when the game gives no handle.
Result<ScriptHandle> script_handle(const EntityRef& entity);

} // namespace engine
} // namespace mirel
