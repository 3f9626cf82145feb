#include "bus/held_keys.h"
#include "engine/player.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"
#include "sys/link.h"

namespace mirel {
namespace {

// Distinct unknown names named one by one in a tick; a flood of them gets one summary line.
constexpr usize unknown_names_listed = 8;

} // namespace

// The map of one frame. A FIXME holds the place of a step still to come.
void Runtime::run_tick(u64 now) {
    // Input phase: runs on every calling thread.
    bus_.heartbeat(now);
    read_input(now);
    read_hotkeys(now);
    publish_held_keys(now);
    if (prompts_.declared()) fire_prompts(now);
    hold_game_controls(now);
    take_queued_actions();
    if (menus_.active()) collect_menu_input(now);
    if (!home_.check(link::current_thread_id(), now, fired_)) return;

    // Work phase: the home thread only.
    world_.tick_upkeep(now);
    store_.tick(now);
    world_.tick_requests(now);
    if (game_language_.due(now)) game_language_.tick(now);
    run_start_hooks(now);
    tell_start_warnings();
    run_timers(now);
    run_events(now);
    run_pending_actions(now);
    if (!fired_.empty()) dispatch_fired(now);
    open_requested_menu(now);
    bus_.elect_hosts(now);
    run_pad_menu(now);
    run_menus(now);
    if (prompts_.declared()) show_prompts(now);
    images_.tick(now);
    run_speech(now);
    profiler_.report(now);
}

void Runtime::read_input(u64 now) {
    input_.pads = pads_.read_sources(now);
    // An open menu types with any key, and a pad that only counts while no key is down needs
    // every key; otherwise hotkeys and the device used last look at the key table's keys only.
    if (menus_.reads_whole_keyboard() || pad::merge_needs_whole_keyboard(input_.pads))
        read_whole_keyboard();
    else
        read_keyboard_keys();
    pads_.take_keyboard(input_.pads, input_.keyboard);
    input_.pad = pad::merged(input_.pads);
}

void Runtime::read_hotkeys(u64 now) {
    if (!actions_.has_bindings()) return;
    actions_.read_hotkeys(input_.keyboard, now, fired_);
    leave_shared_menu_key();
    if (menus_.any_open()) menus_.keep_typed_hotkeys(fired_, actions_, input_.keyboard);
}

// Keys held for this mod's fired hotkeys stay marked on the bus while they are down.
void Runtime::publish_held_keys(u64 now) {
    bus::HeldKeys* record = bus_.held_keys();
    if (!record) return;
    bus::release_keys_up(*record, input_.keyboard);
    for (u32 index : fired_)
        for (const Hotkey& hotkey : actions_.bindings(index))
            if (keys::hotkey_down(hotkey, input_.keyboard))
                bus::hold_hotkey_keys(*record, hotkey, now);
}

void Runtime::hold_game_controls(u64 now) {
    // Another mod's menu on screen holds them here too.
    if (now < controls_held_until_ || now < bus_.controls_held_until()) controls_.hold();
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
            registry::fire(fired_, index.value());
        } else if (!unknown.contains(name)) {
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

void Runtime::tell_start_warnings() {
    if (!start_warnings_.pending() || engine::player_ped() == 0) return;
    start_warnings_.show();
}

void Runtime::run_timers(u64 now) {
    ProfileScope timing(profiler_, "timers");
    if (timers_.none_due(now)) return;
    ModContext context(*this, now);
    timers_.run_due(context, now);
}

// The event step: the bus's events first, then the game's.
void Runtime::run_events(u64 now) {
    if (!bus_.has_events_to_read() && !events_.wanted()) return;
    ModContext context(*this, now);
    if (bus_.has_events_to_read()) bus_.run_events(context, profiler_, speech_);
    if (events_.wanted()) events_.tick(now, context, profiler_);
}

// After the election above, so that the board is drawn by this tick's host.
void Runtime::run_speech(u64 now) {
    ProfileScope timing(profiler_, "speech");
    // Any mod's framework menu holds the controls on the bus; this mod's own counts alone too.
    speech_scene_.set_menu_up(now < bus_.controls_held_until() || menus_.any_open());
    speech_.tick(now, bus_.hosts_speech(), &speech_renderer_);
}

void Runtime::run_pending_actions(u64 now) {
    if (!runner_.has_pending()) return;
    ModContext context(*this, now);
    runner_.retry_pending(actions_, context, now);
}

// Menu actions toggle their menu; ordinary ones are dropped while a menu is on screen, and one
// still waiting for a model from an earlier press is not started twice.
void Runtime::dispatch_fired(u64 now) {
    ModContext context(*this, now);
    for (u32 index : fired_) {
        if (menus_.is_menu_action(index)) {
            read_whole_keyboard();
            menus_.toggle(index, context, menu_devices(), input_.pads);
        } else if (!menus_.any_open() && !runner_.is_pending(index)) {
            runner_.run(actions_, context, index, now, now);
        }
    }
    fired_.clear();
}

// Prompts taken up, waiting inputs applied, while-open steps; then each menu's view goes to
// its renderer, which also has work on the ticks after a close.
void Runtime::run_menus(u64 now) {
    if (menus_.busy()) tick_menus(now);
    show_menus(now);
}

} // namespace mirel
