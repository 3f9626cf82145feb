#include "engine/player.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"

namespace mirel {
namespace {

// Distinct unknown names named one by one in a tick; a flood of them gets one summary line.
constexpr usize unknown_names_listed = 8;

bool contains(const Vec<Str>& names, Str name) {
    for (Str seen : names)
        if (seen == name) return true;
    return false;
}

} // namespace

// The map of one frame. Steps marked FIXME are filled by the parts named there.
void Runtime::run_tick(u64 now) {
    // Input phase: runs on every calling thread.
    // FIXME: 1. bus heartbeat (the inter-mod bus).
    // FIXME: 2. keyboard snapshot and hotkeys (keyboard reading, action registry).
    // FIXME: 3. button-prompt presses and held-back controls (button prompts).
    take_queued_actions();
    // FIXME: 5. menu input collected for each open menu (menu model).
    // FIXME: 6. thread check: another thread's presses go to the home thread (home thread).

    // Work phase: the home thread only.
    // FIXME: 7. world upkeep (world operations).
    store_.tick(now);
    // FIXME: 9. seating and weapon requests (world operations).
    // FIXME: 10. game language switching.
    run_start_hooks(now);
    run_timers(now);
    // FIXME: 13. game events, bus events and zone changes (game events).
    // FIXME: 14. pending actions waiting for a model (home thread and action queue).
    dispatch_fired(now);
    // FIXME: 16. menu-open request from the controller picker.
    // FIXME: 17. controller menu chord and its hosting.
    // FIXME: 18. menus: text prompts, waiting inputs, while-open steps, movies.
    // FIXME: 19. button prompts on screen, then the image overlay.
    // FIXME: 20. speech lines, profiled as "speech".
    profiler_.report(now);
}

void Runtime::take_queued_actions() {
    ActionQueue& queue = module_state().queue;
    if (!queue.has_work()) return;
    ActionQueue::Taken taken = queue.drain();
    if (taken.refused)
        log::write("action queue full: {} queued name(s) refused (at most {} wait at a time)",
                   taken.refused, ActionQueue::capacity);
    Vec<Str> unknown;
    usize unlisted = 0;
    for (const String& name : taken.names) {
        if (Optional<u32> index = actions_.find(name)) {
            actions_.fire(index.value());
        } else if (!contains(unknown, name)) {
            if (unknown.size() < unknown_names_listed) {
                log::write("no action `{}` to run", name);
                unknown.push(name.view());
            } else {
                ++unlisted;
            }
        }
    }
    if (unlisted) log::write("no action for {} more queued name(s)", unlisted);
}

void Runtime::run_start_hooks(u64 now) {
    if (start_hooks_.empty() || engine::player_ped() == 0) return;
    run_hooks_once(start_hooks_, now, "start");
}

void Runtime::run_timers(u64 now) {
    ProfileScope timing(profiler_, "timers");
    if (timers_.none_due(now)) return;
    ModContext context(*this, now);
    timers_.run_due(context, now);
}

void Runtime::dispatch_fired(u64 now) {
    if (!actions_.has_fired()) return;
    ModContext context(*this, now);
    actions_.dispatch(context);
}

} // namespace mirel
