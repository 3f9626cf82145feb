// A mod that reports the controller buttons its context sees, for the end-to-end tests of
// controllers through the stand-in XInput module and the game's controller records.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("look", [](mirel::ModContext& ctx) -> mirel::Status {
        ctx.log("pads: buttons {:#06x}, pressed {:#06x}, last device {}", ctx.input().pad_buttons(),
                ctx.input().pad_buttons_pressed(),
                ctx.input().last_device_is_pad() ? "pad" : "keyboard");
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-pads", "1.0", &set_up};
