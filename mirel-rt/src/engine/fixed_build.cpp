/*
 * Turns an offset into an address only when the game's build stamp matches the measured one;
 * otherwise callers get 0 and must treat the function or data as absent.
 */
#include "engine/fixed_build.h"

#include "log/log.h"
#include "state/rt_state.h"
#include "sys/link.h"

namespace mirel::engine {

u64 fixed_address(u32 relative) {
    return rt_state().fixed_build.address(relative);
}

u64 FixedBuild::address(u32 relative) {
    u64 base = link::game_base();
    // Without a base the stamp is not examined, so this case does not use up the single log line.
    if (base == 0) return 0;
    if (link::build_stamp() != measured_build_stamp) {
        if (!refusal_logged_) {
            refusal_logged_ = true;
            log::write("game: build {:#010x} is not the measured build {:#010x}; the player, "
                       "entity, stat, health, shooting, notification and help-text functions "
                       "at fixed addresses are not used",
                       link::build_stamp(), measured_build_stamp);
        }
        return 0;
    }
    return base + relative;
}

} // namespace mirel::engine
