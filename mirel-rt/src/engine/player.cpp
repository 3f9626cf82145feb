#include "engine/player.h"

#include "engine/fixed_build.h"

namespace mirel::engine {

u64 player_ped() {
    u64 at = fixed_address(fixed::player_pointer);
    return at ? *reinterpret_cast<const volatile u64*>(at) : 0;
}

} // namespace mirel::engine
