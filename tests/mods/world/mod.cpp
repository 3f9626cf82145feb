// A mod that uses the world operations: `probe` looks straight down from 10 m above the
// origin and logs what it hit, `teleport` sends the player to (100, 200) with 300 m as the
// fallback height, `hold` moves the streaming focus onto the player's ped for a minute and
// makes the player invincible.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("probe", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::ProbeHit h = MIREL_TRY(ctx.world().probe({0, 0, 10}, {0, 0, -10}));
        ctx.log("world: probe {} at ({:.1}, {:.1}, {:.1})", h.hit ? "hit" : "missed", h.position.x,
                h.position.y, h.position.z);
        return {};
    });
    mod.add_action("teleport", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::Optional<mirel::EntityRef> player = ctx.world().player();
        if (!player) return mirel::Error::not_in_game();
        return ctx.world().teleport(player.value(), 100, 200, 300);
    });
    mod.add_action("hold", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::Optional<mirel::EntityRef> player = ctx.world().player();
        if (!player) return mirel::Error::not_in_game();
        MIREL_TRY(ctx.world().set_streaming_focus(player.value(), 60000));
        return ctx.world().set_invincible(true);
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-world", "1.0", &set_up};
