#include "i18n/translate.h"
#include "pad/game_input.h"
#include "runtime/runtime.h"

namespace mirel {

void Runtime::tear_down(u64 now) {
    log::write("unloading: a hot-reload host stops this copy of the mod");
    unloading_ = true;
    run_hooks_once(unload_hooks_, now, "unload");
    // Changes younger than the quiet second, the unload hooks' own among them, would be
    // lost with the library.
    store_.write_at_unload();
    hide_menus(now);
    // Pages, prompts and the mod's menu sources go without a word to the mod: it is unloading.
    menus_.clear();
    images_.clear();
    movies_.remove_all();
    // FIXME: the speech frame goes here.
    world_.release_at_unload();
    // The records first (on the bus `detach` frees them too), then the line they made.
    prompts_.release();
    pad::release_game_input();
    bus_.detach();
    // Last of the mod's own: its hooks, menu sources and bus handlers are done with it.
    mod_state_.release();
    i18n::release_translations();
    log::write("unloaded");
}

} // namespace mirel
