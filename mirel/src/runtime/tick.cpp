#include "runtime/tick.h"

#include "engine/player.h"
#include "log/log.h"
#include "runtime/action_queue.h"
#include "runtime/hooks.h"

namespace mirel {
namespace {

// Input phase: runs on every calling thread.

void bus_heartbeat(Runtime&, u64) {}
void read_keyboard(Runtime&, u64) {}
void read_button_prompts(Runtime&, u64) {}

void drain_action_queue(Runtime& rt) {
    Vec<String> names = action_queue::drain();
    for (const String& name : names) {
        i64 index = rt.mod.find_action(name);
        if (index < 0) {
            log::write("no action `{}` to run", name);
            continue;
        }
        bool seen = false;
        for (u32 f : rt.fired) seen = seen || f == u32(index);
        if (!seen) rt.fired.push(u32(index));
    }
}

void collect_menu_input(Runtime&, u64) {}

// True when this call goes on to the work phase.
bool thread_check(Runtime&, u64) {
    return true;
}

// Work phase: the home thread only.

void world_upkeep(Runtime&, u64) {}
void write_store(Runtime&, u64) {}
void world_requests(Runtime&, u64) {}
void game_language(Runtime&, u64) {}

void run_start_hooks(Runtime& rt, u64 now) {
    if (rt.mod.start_hooks.empty() || engine::player_ped() == 0) return;
    run_hooks_once(rt.mod.start_hooks, rt, now, "start");
}

void run_due_timers(Runtime&, u64) {}
void deliver_events(Runtime&, u64) {}
void retry_pending_actions(Runtime&, u64) {}

void dispatch_fired(Runtime& rt, u64 now) {
    for (u32 index : rt.fired) {
        Action& action = rt.mod.actions[index];
        Status status = action.handler(rt, now);
        if (!status) log::write("action `{}` failed: {}", action.name, status.error().text());
    }
    rt.fired.clear();
}

void open_picked_menu(Runtime&, u64) {}
void controller_menu(Runtime&, u64) {}
void update_menus(Runtime&, u64) {}
void draw_prompts_and_images(Runtime&, u64) {}
void speech(Runtime&, u64) {}
void profile_report(Runtime&, u64) {}

} // namespace

void run_tick(Runtime& rt, u64 now) {
    bus_heartbeat(rt, now);
    read_keyboard(rt, now);
    read_button_prompts(rt, now);
    drain_action_queue(rt);
    collect_menu_input(rt, now);
    if (!thread_check(rt, now)) return;

    world_upkeep(rt, now);
    write_store(rt, now);
    world_requests(rt, now);
    game_language(rt, now);
    run_start_hooks(rt, now);
    run_due_timers(rt, now);
    deliver_events(rt, now);
    retry_pending_actions(rt, now);
    dispatch_fired(rt, now);
    open_picked_menu(rt, now);
    controller_menu(rt, now);
    update_menus(rt, now);
    draw_prompts_and_images(rt, now);
    speech(rt, now);
    profile_report(rt, now);
}

} // namespace mirel
