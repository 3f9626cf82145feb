// A second mod with a button prompt, beside mirel-hints: `taxi` (Y, ordered first, or the key
// T) runs `call_taxi`, which logs "signs: taxi called", and holds the game's control 51 while
// it is up. Its start hook puts the prompt up for a minute.
#include "mirel/mod.h"

namespace {

using mirel::ModContext;
using mirel::Status;

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("call_taxi", {mirel::keys::T}, [](ModContext& ctx) -> Status {
        ctx.log("signs: taxi called");
        return {};
    });
    Status declared = mod.add_prompt({.name = "taxi",
                                      .action = "call_taxi",
                                      .button = mirel::PadButton::Y,
                                      .text = "Call a taxi",
                                      .key_label = "T",
                                      .order = 1},
                                     {51});
    mod.on_start([declared](ModContext& ctx) -> Status {
        if (!declared) return declared;
        return ctx.prompts().show("taxi", 60000);
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-signs", "1.0", &set_up};
