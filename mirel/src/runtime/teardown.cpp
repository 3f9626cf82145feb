#include "runtime/runtime.h"

namespace mirel {

void Runtime::tear_down(u64 now) {
    log::write("unloading: a hot-reload host stops this copy of the mod");
    unloading_ = true;
    run_hooks_once(unload_hooks_, now, "unload");
    // Changes younger than the quiet second, the unload hooks' own among them, would be
    // lost with the library.
    store_.write_at_unload();
    // FIXME: menus (hide, clear, release), the image overlay and every UI movie, the speech
    // frame, held model requests, button-prompt records, the game's help text and this mod's
    // bus exports and held-keys record are released here, in that order, as those parts
    // arrive.
    world_.release_at_unload();
    log::write("unloaded");
}

} // namespace mirel
