// A mod with a default hotkey, for the end-to-end tests of key presses and queued actions.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("hop", {mirel::keys::F7}, [](mirel::ModContext& ctx) -> mirel::Status {
        ctx.log("keys: hop at {} ms", ctx.now());
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-keys", "1.0", &set_up};
