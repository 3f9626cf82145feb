#include "runtime/teardown.h"

#include "log/log.h"

namespace mirel {
namespace {

void run_unload_hooks(Runtime& rt, u64 now) {
    Vec<Hook> hooks = rt.mod.unload_hooks.take();
    for (Hook& hook : hooks) {
        Status status = hook(rt, now);
        if (!status) log::write("unload hook failed: {}", status.error().text());
        hook = Hook(); // destroyed right after its call; the rest still run
    }
}

} // namespace

void tear_down(Runtime& rt, u64 now) {
    log::write("unloading: a hot-reload host stops this copy of the mod");
    rt.unloading = true;
    run_unload_hooks(rt, now);
    // Menus, movies, the image overlay, the speech frame, model requests, button prompts,
    // the game's help text and the bus records are released here as those parts arrive.
    log::write("unloaded");
}

} // namespace mirel
