// A second, minimal mod: shows that one CMake line builds a mod of its own, and that two mods
// share a game. It is the example of the README.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("wave", [](mirel::ModContext& ctx) -> mirel::Status {
        ctx.log("wave: at {} ms", ctx.now());
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-wave", "1.0", &set_up};
