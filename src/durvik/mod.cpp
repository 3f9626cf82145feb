// durvik: the fitness stats mod, as the runtime sees it.
#include "mirel/mod.h"
#include "durvik/applying.h"
#include "durvik/choices.h"
#include "durvik/menu_source.h"
#include "durvik/notices.h"
#include "durvik/script_functions.h"
#include "durvik/upkeep.h"

namespace durvik {
namespace {

using mirel::ModContext;
using mirel::Status;

// The background work's pace: lock and put-back count in these ticks.
constexpr mirel::u64 mod_tick_ms = 200;

void set_up(mirel::ModDefinition& mod) {
    mod.make_state<ModState>();
    script::declare(mod);

    mod.on_start([](ModContext& ctx) -> Status {
        ModState& state = ctx.state<ModState>();
        read_choices_once(state, ctx);
        // The game's code is scanned for the script functions here rather than in a tick.
        (void)ctx.script().found(script::player_index);
        ctx.log("durvik v0.2.10 ready");
        ctx.timers().every(mod_tick_ms, [](ModContext& c) -> Status {
            mod_tick(c.state<ModState>(), c);
            return {};
        });
        return {};
    });
    mod.on_unload([](ModContext& ctx) -> Status {
        restore_at_unload(ctx);
        return {};
    });

    mod.add_action("max_all_fitness_stats", [](ModContext& ctx) -> Status {
        ModState& state = ctx.state<ModState>();
        read_choices_once(state, ctx);
        max_all(state, ctx);
        save_choices(state, ctx);
        (void)ctx.notify(max_all_done);
        return {};
    });
    // The next mod tick starts the upkeep.
    mod.add_action("toggle_infinite_focus", [](ModContext& ctx) -> Status {
        ModState& state = ctx.state<ModState>();
        read_choices_once(state, ctx);
        state.infinite_focus = !state.infinite_focus;
        save_choices(state, ctx);
        (void)ctx.notify(focus_switched(state.infinite_focus));
        return {};
    });
    // F10 by default.
    (void)mod.add_menu(make_fitness_menu());
}

} // namespace
} // namespace durvik

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-durvik", "0.2.11", &durvik::set_up};
