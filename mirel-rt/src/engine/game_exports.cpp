#include "engine/game_exports.h"

#include "sys/link.h"
#include "win32/loaded_modules.h"

namespace mirel::engine {

u64 game_export(Str name) {
    u64 base = link::game_base();
    if (base == 0) return 0;
    return reinterpret_cast<u64>(win32::find_export(reinterpret_cast<const void*>(base), name));
}

} // namespace mirel::engine
