// The bus as a mod reaches it: the set-up's registrations and `ctx.bus()`.
#include "bus/text_field.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"
#include "sys/utf8.h"

namespace mirel {
namespace {

// Kinds that a mod may not publish itself, because `ModBus::join` adds the exports of these kinds.
bool framework_kind(u8 kind) {
    return kind == bus_menu_kind || kind == bus_pad_kind || kind == bus_speech_kind;
}

} // namespace

// The first check that fails adds a warning and leaves the registrations as they were, so a bad
// export doesn't stop the set-up.
void ModDefinition::add_bus_export(u8 kind, Str name, Str value) {
    if (!bus::valid_name(name)) {
        warnings_.push(
            format("bus export name `{}` is not 1 to 47 bytes of UTF-8; not published", name));
        return;
    }
    if (framework_kind(kind)) {
        warnings_.push(format(
            "bus export `{}`: kind {} is the framework's own (3, 4 and 5 are); not published", name,
            kind));
        return;
    }
    // The limit counts bytes, not characters: 60 two-byte letters make 120 bytes and are refused.
    if (value.size() > bus_export_value_max || !utf8::valid(value)) {
        warnings_.push(format(
            "bus export `{}`: the value is not at most 119 bytes of UTF-8; not published", name));
        return;
    }
    // Kind and name together are the key, so one name may be published under two kinds.
    for (const detail::BusRegistrations::Export& e : bus_.exports) {
        if (e.kind != kind || e.name != name) continue;
        warnings_.push(
            format("bus export `{}` of kind {} registered twice; keeping the first", name, kind));
        return;
    }
    bus_.exports.push({kind, String(name), String(value)});
}

void ModDefinition::add_bus_command(Str name, BusCommand command) {
    if (!bus::valid_name(name)) {
        warnings_.push(
            format("bus command name `{}` is not 1 to 47 bytes of UTF-8; not registered", name));
        return;
    }
    // Names must be unique here, since `ModBus::serve_command` runs just the first command that
    // matches.
    for (const detail::BusRegistrations::Command& c : bus_.commands) {
        if (c.name != name) continue;
        warnings_.push(format("bus command `{}` registered twice; keeping the first", name));
        return;
    }
    bus_.commands.push({String(name), std::move(command)});
}

void ModDefinition::on_bus_event(Str name, BusEventHandler handler) {
    if (name != bus_every_event && !bus::valid_name(name)) {
        warnings_.push(format(
            "bus event handler for `{}`: not `*` or 1 to 47 bytes of UTF-8; not registered", name));
        return;
    }
    // Repeats are kept, unlike for exports and commands: `ModBus::dispatch` calls each handler
    // whose name matches, in the order registered here.
    bus_.handlers.push({String(name), std::move(handler)});
}

BusOps ModContext::bus() {
    // The returned object keeps this context's time, and its calls and listings use that time
    // however late they are made.
    return BusOps(runtime_.bus(), now_);
}

bool BusOps::attached() const {
    return bus_.attached();
}

Str BusOps::name() const {
    return bus_.bus_name();
}

// Works without a bus too: the event is then queued for this mod's own handlers.
Status BusOps::post(Str event, const Vec<bus::Value>& values) {
    return bus_.post_event(event, values);
}

bus::CommandAnswer BusOps::call(Str mod, Str command, const Vec<bus::Value>& arguments) {
    return bus_.call(mod, command, arguments, now_);
}

Status BusOps::queue_action(Str mod, Str action) {
    return bus_.queue_action_of(mod, action, now_);
}

Vec<BusMod> BusOps::mods() {
    return bus_.mods(now_);
}

Vec<BusExport> BusOps::exports() {
    return bus_.exports(now_);
}

} // namespace mirel
