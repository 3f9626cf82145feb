// A mod with a button prompt, for the tests of prompts shared by several mods: `door` (A, or
// the key F) runs `open_door`, which logs "hints: door opened". Its start hook puts the prompt
// up for a minute; `hide_door` takes it down, `show_door` puts it up again.
#include "mirel/mod.h"

namespace {

using mirel::ModContext;
using mirel::Status;

constexpr mirel::u64 minute_ms = 60000;

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("open_door", {mirel::keys::F}, [](ModContext& ctx) -> Status {
        ctx.log("hints: door opened");
        return {};
    });
    mod.add_action("show_door",
                   [](ModContext& ctx) { return ctx.prompts().show("door", minute_ms); });
    mod.add_action("hide_door", [](ModContext& ctx) { return ctx.prompts().hide("door"); });
    Status declared = mod.add_prompt({.name = "door",
                                      .action = "open_door",
                                      .button = mirel::PadButton::A,
                                      .text = "Open the door",
                                      .key_label = "F"});
    // A declaration's fault shows as the start hook's failure in the log.
    mod.on_start([declared](ModContext& ctx) -> Status {
        if (!declared) return declared;
        return ctx.prompts().show("door", minute_ms);
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-hints", "1.0", &set_up};
