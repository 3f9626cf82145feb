#include "engine/fixed_build.h"

#include "log/log.h"
#include "sys/link.h"

namespace mirel::engine {
namespace {
constinit bool g_refusal_logged = false;
}

u64 fixed_address(u32 relative) {
    u64 base = link::game_base();
    if (base == 0) return 0;
    if (link::build_stamp() != measured_build_stamp) {
        if (!g_refusal_logged) {
            g_refusal_logged = true;
            log::write("game: build {:#010x} is not the measured build {:#010x}; the player, "
                       "entity, stat, health and shooting functions at fixed addresses are not "
                       "used",
                       link::build_stamp(), measured_build_stamp);
        }
        return 0;
    }
    return base + relative;
}

void reset_for_tests() {
    g_refusal_logged = false;
}

} // namespace mirel::engine
