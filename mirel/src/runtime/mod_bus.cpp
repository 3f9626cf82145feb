/*
 * Registrations collect in three lists; `join` publishes the exports, while handlers and commands
 * stay here and are looked up by name for each event or call. The attachment to the bus is shared
 * state in `rt_state()`, and most methods ask it first whether there is a bus. Without one, posted
 * events go through a local queue to this mod's own handlers, listings are empty and calls to
 * other mods fail. The listing methods all refill the same `listing_`, so a place in it is good
 * only until the next of them runs.
 */
#include "runtime/mod_bus.h"

#include "bus/election.h"
#include "bus/text_field.h"
#include "bus/title.h"
#include "runtime/bus_entry.h"
#include "speech/request.h"

namespace mirel {
namespace {

constexpr u64 election_interval_ms = 1000;

constexpr Str speech_here_text = "this mod draws every mod's speech lines";
constexpr Str speech_elsewhere_text = "another mod draws speech lines";

} // namespace

void ModBus::add_export(u8 kind, Str name, Str value) {
    exports_.push(OwnedExport{kind, String(name), String(value)});
}

void ModBus::on_event(Str name, BusEventHandler handler) {
    handlers_.push(Handler{String(name), std::move(handler)});
}

// Doesn't look for repeats: of two commands with one name, `serve_command` reaches only the first.
void ModBus::add_command(Str name, BusCommand command) {
    commands_.push(Command{String(name), std::move(command), false});
}

// Appends to what is already registered, and the order in `exports_` is the order in which `join`
// publishes.
void ModBus::take(detail::BusRegistrations registrations) {
    for (detail::BusRegistrations::Export& e : registrations.exports)
        exports_.push(OwnedExport{e.kind, std::move(e.name), std::move(e.value)});
    for (detail::BusRegistrations::Handler& h : registrations.handlers)
        handlers_.push(Handler{std::move(h.name), std::move(h.handler)});
    for (detail::BusRegistrations::Command& c : registrations.commands)
        commands_.push(Command{std::move(c.name), std::move(c.run), false});
}

void ModBus::join(const Joining& joining) {
    bus_name_ = bus::bus_name_of(joining.mod_name);
    // Must live until `attach` returns, since the export made from it below holds only a view.
    String title = bus::menu_title(joining.mod_name, bus_name_.view());
    Vec<bus::ExportSpec> specs;
    for (const OwnedExport& e : exports_) specs.push(bus::ExportSpec{e.kind, e.name, e.value});
    // Without a menu action, the controller and menu-key exports are left out as well, even if a
    // chord or keys are given; the speech export is published either way.
    if (!joining.menu_action.empty()) {
        specs.push(bus::ExportSpec{bus::menu_kind, joining.menu_action, title.view()});
        if (!joining.pad_chord.empty()) {
            specs.push(bus::ExportSpec{bus::pad_kind, bus::pad_host_export, "4"});
            specs.push(bus::ExportSpec{bus::pad_kind, bus::pad_chord_export, joining.pad_chord});
        }
    }
    specs.push(bus::ExportSpec{bus::speech_kind, bus::speech_host_export, "1"});
    if (!joining.menu_action.empty() && !joining.menu_keys.empty())
        specs.push(bus::ExportSpec{bus::menu_keys_kind, bus::menu_keys_export, joining.menu_keys});
    // The entry function travels as a plain integer address, which is how other mods find the
    // function to call.
    bus::AttachRequest request{bus_name_.view(), joining.version, reinterpret_cast<u64>(&bus_entry),
                               joining.now,      specs.data(),    specs.size()};
    rt_state().bus.attach(bus_platform(rt_state()), request);
}

void ModBus::dispatch(ModContext& context, Profiler& profiler, speech::Speech& speech, Str name,
                      Str sender, const u8* payload, usize size) {
    Result<Vec<bus::Value>> values = bus::decode(payload, size);
    if (!values) return;
    // Speech requests aren't used up here: handlers registered for this name or for every event
    // still get them afterwards.
    if (name == speech::event_name)
        speech.take_event(sender, values.value(), context.now(), hosts_speech_);
    BusEvent delivered{name, sender, values.value()};
    for (Handler& handler : handlers_) {
        // Exact and catch-all handlers run mixed, in registration order. A failure is logged and
        // doesn't keep the event from the rest.
        if (handler.name != name && handler.name != every_event) continue;
        ProfileScope timing(profiler, "event:", name);
        Status status = handler.handler(context, delivered);
        if (!status) log::write("event `{}` handler failed: {}", name, status.error().text());
    }
}

void ModBus::run_events(ModContext& context, Profiler& profiler, speech::Speech& speech) {
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) {
        // Taken out first, so an event that a handler posts during the loop waits for the next
        // tick instead of changing the list being walked.
        Vec<AloneEvent> events = alone_events_.take();
        for (const AloneEvent& e : events)
            dispatch(context, profiler, speech, e.name.view(), bus_name_.view(), e.payload.data(),
                     e.payload.size());
        return;
    }
    bus.read_events(received_);
    if (received_.empty()) return;
    for (const bus::ReceivedEvent& event : received_)
        dispatch(context, profiler, speech, event.name(), event.sender(), event.payload(),
                 event.payload_size());
    received_.clear();
}

Status ModBus::post_event(Str name, const Vec<bus::Value>& values) {
    // Checked alone too, so that a mod tried out by itself finds the fault.
    if (!bus::valid_name(name)) return Error::invalid_argument(bus::bad_event_name_text);
    Vec<u8> payload;
    bus::encode(payload, values);
    if (rt_state().bus.attached())
        return rt_state().bus.post_event(name, payload.data(), payload.size());
    // A payload of exactly `payload_width` bytes still fits.
    if (payload.size() > bus::payload_width)
        return Error::invalid_argument(bus::payload_too_long_text);
    // Alone, the mod's own handlers still get its events on the next tick, as on the bus; as
    // many as the bus's ring holds, the oldest dropped first.
    if (alone_events_.size() == bus::event_count) alone_events_.erase(0);
    alone_events_.push(AloneEvent{String(name), std::move(payload)});
    return {};
}

void ModBus::elect_hosts(u64 now) {
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) return;
    // With the last election at 5000, a call at 5999 returns and one at 6000 elects. A time before
    // the last election, such as 4000, elects at once, so a clock that went back can't block
    // elections.
    if (last_election_ != 0 && now - last_election_ < election_interval_ms && now >= last_election_)
        return;
    // Zero is stored as 1, because 0 stands for no election yet.
    last_election_ = now ? now : 1;
    bus.list(listing_, now);

    Optional<u32> speech = bus::speech_host_slot(listing_);
    bool speech_here = speech && speech.value() == bus.slot();
    // Logged only on a change. The flag starts out true, so a mod that wins its first election
    // logs nothing.
    if (speech_here != hosts_speech_) {
        hosts_speech_ = speech_here;
        log::write("speech: {}", speech_here ? speech_here_text : speech_elsewhere_text);
    }

    // This is a place in the listing just taken, so the owner's slot has to be read from that same
    // listing.
    pad_host_menu_ = bus::pad_host_menu(listing_);
    hosts_pad_menu_ =
        pad_host_menu_ && listing_.exports()[pad_host_menu_.value()].owner_slot == bus.slot();
    // Older mods take the first menu export on the bus as the host's.
    moved_menu_first_ = hosts_pad_menu_ && bus.move_menu_export_first();
    elected_ = true;
}

// Refills `listing_` but leaves the election's results alone. Afterwards use the place returned
// here, not the one `pad_host_menu()` kept from the older listing.
Optional<usize> ModBus::list_pad_host_menu(u64 now) {
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) return {};
    bus.list(listing_, now);
    return bus::pad_host_menu(listing_);
}

i32 ModBus::serve_command(ModContext& context, Profiler& profiler, Str name,
                          const Vec<bus::Value>& arguments, u8* output, u64 capacity,
                          u64* output_length) {
    Command* command = nullptr;
    for (Command& c : commands_) {
        if (c.name != name) continue;
        command = &c;
        break;
    }
    if (!command) return bus::status::no_such_name;
    // The flag belongs to one command: a command that is called again while it runs answers busy,
    // but a different one can still be served.
    if (command->running) return bus::status::busy;
    // `command` points into `commands_`, so no command may be added while this one runs.
    command->running = true;
    // The lambda ends the timing when the command returns, before its result is encoded.
    Result<Vec<bus::Value>> result = [&] {
        ProfileScope timing(profiler, "command:", name);
        return command->run(context, arguments);
    }();
    command->running = false;
    if (!result) {
        String text = result.error().text();
        // An error text is shortened to fit: for a 12-byte text the limit is 10 with a capacity of
        // 10, and 12 with a capacity of 20.
        Str cut = bus::cut_at_character(text.view(),
                                        usize(capacity < text.size() ? capacity : text.size()));
        if (!cut.empty()) __builtin_memcpy(output, cut.data(), cut.size());
        *output_length = cut.size();
        return bus::status::failed;
    }
    Vec<u8> encoded;
    bus::encode(encoded, result.value());
    // A result is never shortened, as part of a value sequence would be useless to the caller.
    // Nothing is written then, not even the length, though the command has already run and its
    // effects stay.
    if (encoded.size() > capacity) return bus::status::too_long;
    if (!encoded.empty()) __builtin_memcpy(output, encoded.data(), encoded.size());
    *output_length = encoded.size();
    return bus::status::done;
}

Vec<BusMod> ModBus::mods(u64 now) {
    Vec<BusMod> out;
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) return out;
    bus.list(listing_, now);
    // Mods that stopped responding are listed too; callers tell them apart by the `alive` flag.
    for (const bus::ModView& m : listing_.mods())
        out.push(BusMod{m.slot, String(m.name), String(m.version), m.alive});
    return out;
}

Vec<BusExport> ModBus::exports(u64 now) {
    Vec<BusExport> out;
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) return out;
    bus.list(listing_, now);
    // As in `mods`, entries that aren't alive are included with their flag.
    for (const bus::ExportView& e : listing_.exports())
        out.push(BusExport{String(e.owner), e.kind, String(e.name), String(e.value), e.alive});
    return out;
}

bus::CommandAnswer ModBus::call(Str target, Str command, const Vec<bus::Value>& arguments,
                                u64 now) {
    bus::Attachment& bus = rt_state().bus;
    // Running alone gives the same error as an export that doesn't exist, so callers need no
    // separate case for a missing bus.
    if (!bus.attached()) return {Error::no_such_export(), {}};
    return bus::call_command(bus_platform(rt_state()), *bus.block(), target, command, arguments,
                             now);
}

Status ModBus::queue_action_of(Str target, Str action, u64 now) {
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) return Error::no_such_export();
    return bus::queue_action_of(bus_platform(rt_state()), *bus.block(), target, action, now);
}

} // namespace mirel
