// A mod that places images: `place` puts a logo on the screen, `move` moves it, `clear` takes
// it away. Failures are logged with their error's text.
#include "mirel/mod.h"

namespace {

mirel::Status report(mirel::ModContext& ctx, mirel::Status status) {
    if (!status) ctx.log("images-mod: {}", status.error().text());
    return status;
}

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("place", [](mirel::ModContext& ctx) {
        return report(ctx, ctx.images().show("logo", 40, 32.5f, 256, 128));
    });
    mod.add_action("move", [](mirel::ModContext& ctx) {
        return report(ctx, ctx.images().show("logo", 0.1f, 600, 256, 128));
    });
    mod.add_action("clear",
                   [](mirel::ModContext& ctx) { return report(ctx, ctx.images().remove("logo")); });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-images", "1.0", &set_up};
