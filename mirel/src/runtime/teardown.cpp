#include "runtime/teardown.h"

#include "log/log.h"
#include "runtime/hooks.h"

namespace mirel {

void tear_down(Runtime& rt, u64 now) {
    log::write("unloading: a hot-reload host stops this copy of the mod");
    rt.unloading = true;
    run_hooks_once(rt.mod.unload_hooks, rt, now, "unload");
    // Menus, movies, the image overlay, the speech frame, model requests, button prompts,
    // the game's help text and the bus records are released here as those parts arrive.
    log::write("unloaded");
}

} // namespace mirel
