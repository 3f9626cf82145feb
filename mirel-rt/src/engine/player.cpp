/*
 * Reads the game's player pointer and pairs the ped with its pool handle; an unknown address, null
 * pointer or failed handle lookup means no player.
 */
#include "engine/player.h"

#include "engine/fixed_build.h"

namespace mirel::engine {

u64 player_ped() {
    u64 at = fixed_address(fixed::player_pointer);
    return at ? *reinterpret_cast<const volatile u64*>(at) : 0;
}

Optional<EntityRef> player_ref() {
    u64 ped = player_ped();
    if (ped == 0) return {};
    Optional<u32> handle = pool_handle(EntityKind::Ped, ped);
    if (!handle) return {};
    return EntityRef{ped, handle.value(), EntityKind::Ped};
}

} // namespace mirel::engine
