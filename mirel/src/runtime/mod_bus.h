// The runtime's part of the inter-mod bus: joining it with this mod's exports, the heartbeat,
// the events read in the event step and handed to the handlers, the hosts of the shared
// services, the commands other mods call, calls into other mods, and leaving at unload.
#pragma once

#include "bus/attachment.h"
#include "bus/calls.h"
#include "bus/listing.h"
#include "bus/values.h"
#include "mirel/bus.h"
#include "mirel/mod.h"
#include "profile/profiler.h"
#include "speech/speech.h"
#include "state/rt_state.h"

#include <utility>

namespace mirel {

class ModBus {
  public:
    // Handlers for every bus event go by this name.
    static constexpr Str every_event = bus_every_event;

    // Registrations, before `join`: exports in the order given, handlers and commands.
    void add_export(u8 kind, Str name, Str value);
    void on_event(Str name, BusEventHandler handler);
    void add_command(Str name, BusCommand command);
    void take(detail::BusRegistrations registrations);

    struct Joining {
        Str mod_name;
        Str version;
        Str menu_action; // empty: the mod has no menu
        Str pad_chord;   // "{chord};{hold ms}", published with a menu; empty: no chord hosting
        Str menu_keys;   // the first menu's hotkeys, "F10, Ctrl+M"; empty: none
        u64 now;
    };
    // Attaches with this mod's exports, then the framework's own after them.
    void join(const Joining& joining);
    bool attached() const { return rt_state().bus.attached(); }
    Str bus_name() const { return bus_name_.view(); }

    // The first step of every tick.
    void heartbeat(u64 now) { rt_state().bus.heartbeat(now); }

    // The event step's bus half: events posted since the last tick (this mod's own too, and
    // only those when it runs alone), decoded (one that is not a value sequence is dropped)
    // and handed to the handlers of their name and of "*"; speech requests go to `speech`
    // first.
    void run_events(ModContext& context, Profiler& profiler, speech::Speech& speech);
    Status post_event(Str name, const Vec<bus::Value>& values);
    // Whether the event step has to look: on the bus always, alone when something was posted.
    bool has_events_to_read() const { return attached() || !alone_events_.empty(); }

    // At most once a second: which mod draws the speech lines and which hosts the controller
    // menu (that one moves its menu export first for older mods).
    void elect_hosts(u64 now);
    bool hosts_speech() const { return hosts_speech_; }
    bool hosts_pad_menu() const { return hosts_pad_menu_; }
    const bus::Listing& listing() const { return listing_; }
    // True once after each election, for the steps that follow it up from `listing()`.
    bool take_election() { return std::exchange(elected_, false); }
    // The election's controller menu host: its menu export's place in `listing()`.
    Optional<usize> pad_host_menu() const { return pad_host_menu_; }
    // This mod hosts and moved its menu export first in the last election.
    bool moved_menu_first() const { return moved_menu_first_; }
    // A listing taken now, outside the once-a-second rhythm (the chord fired), with the
    // controller menu host chosen from it; nothing without a bus.
    Optional<usize> list_pad_host_menu(u64 now);
    u32 slot() const { return rt_state().bus.slot(); }

    // The controller buttons the controller menu host forwards to the other mods' menus.
    void forward_buttons(u64 now, u16 buttons) { rt_state().bus.forward_buttons(now, buttons); }

    // This slot's held-keys record; null without a bus or when the area is not ours.
    bus::HeldKeys* held_keys() { return attached() ? rt_state().bus.held_keys() : nullptr; }

    // Every mod's menus hold the game's controls until the latest of their times.
    u64 controls_held_until() const { return rt_state().bus.controls_held_until(); }
    void raise_controls_held_until(u64 until) { rt_state().bus.raise_controls_held_until(until); }

    // Serving another mod's call of a command (the re-entrancy flag is held): a status of the
    // entry function, with the result or the error text in `output`.
    i32 serve_command(ModContext& context, Profiler& profiler, Str name,
                      const Vec<bus::Value>& arguments, u8* output, u64 capacity,
                      u64* output_length);

    // What `ctx.bus()` lists: copies, so that they outlive the next listing.
    Vec<BusMod> mods(u64 now);
    Vec<BusExport> exports(u64 now);

    // Calling into another mod.
    bus::CommandAnswer call(Str target, Str command, const Vec<bus::Value>& arguments, u64 now);
    Status queue_action_of(Str target, Str action, u64 now);

    // Unload: exports withdrawn, held keys and prompt records freed, the heartbeat stopped.
    void detach() { rt_state().bus.detach(); }

  private:
    // As the set-up registered them.
    using OwnedExport = detail::BusRegistrations::Export;
    using Handler = detail::BusRegistrations::Handler;
    struct Command {
        String name;
        BusCommand run;
        bool running = false;
    };

    struct AloneEvent {
        String name;
        Vec<u8> payload;
    };
    void dispatch(ModContext& context, Profiler& profiler, speech::Speech& speech, Str name,
                  Str sender, const u8* payload, usize size);

    Vec<OwnedExport> exports_;
    Vec<Handler> handlers_;
    Vec<Command> commands_;
    String bus_name_;
    // Kept between ticks so that reading no events allocates nothing.
    Vec<bus::ReceivedEvent> received_;
    // Posted while running alone, for this mod's own handlers.
    Vec<AloneEvent> alone_events_;
    bus::Listing listing_;
    u64 last_election_ = 0; // 0: none yet
    // Without a bus every shared service is drawn here.
    bool hosts_speech_ = true;
    bool hosts_pad_menu_ = true;
    bool elected_ = false;
    Optional<usize> pad_host_menu_;
    bool moved_menu_first_ = false;
};

} // namespace mirel
