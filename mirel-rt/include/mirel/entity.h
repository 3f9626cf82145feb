// Game entities as a mod holds them between calls: an address the framework checks against
// its pool on every use. The script handle the game's script functions take is in
// native_args.h.
#pragma once

#include "mirel/abi.h"

namespace mirel {

// Which entity pool an address belongs to; kinds 2 and 4 have no use of their own here.
enum class EntityKind : u8 { Ped = 0, Vehicle = 1, Kind2 = 2, Building = 3, Kind4 = 4 };

inline constexpr usize entity_kind_count = 5;

struct EntityRef {
    u64 address = 0;
    u32 pool_handle = 0;
    EntityKind kind = EntityKind::Ped;
};

} // namespace mirel
