// The inter-mod bus as a mod sees it: the exports, commands and event handlers its set-up
// registers on the `ModDefinition`, and `ctx.bus()` to post events, call other mods' commands,
// queue their actions and list the mods and exports in the game.
//
// Every framework mod joins the bus at the end of its start-up under the name
// `mirel-{mod name}`; other mods are called by the name the listing shows. A mod running alone
// (no bus could be joined) still gets its own events, lists nothing, and its calls fail with
// `NoSuchExport`, as they would with the other mod absent.
#pragma once

#include "mirel/bus_value.h"
#include "mirel/callback.h"

namespace mirel {

class ModContext;
class ModBus;

// Bus names, export names and event names are UTF-8 of 1 to 47 bytes.
inline constexpr usize bus_name_max = 47;
// Export values are UTF-8 of at most 119 bytes.
inline constexpr usize bus_export_value_max = 119;
// The encoded values of one event: a tag byte each, then 8 bytes for an `Int` or a `Num`, 1
// for a `Bool`, 12 for a `Triple`, and 2 plus its bytes for a `Str`.
inline constexpr usize bus_event_bytes_max = 448;
// The kinds the framework publishes itself (a menu, controller-menu hosting, speech hosting);
// a mod's own exports take any other.
inline constexpr u8 bus_menu_kind = 3;
inline constexpr u8 bus_pad_kind = 4;
inline constexpr u8 bus_speech_kind = 5;
// An event handler registered under this name gets every event.
inline constexpr Str bus_every_event = "*";

// A bus event as handlers see it, for the length of the call.
struct BusEvent {
    Str name;
    Str sender; // the sender's bus name; empty when its slot has gone
    const Vec<bus::Value>& values;
};

// A handler's error is written to the log as "event `{name}` handler failed: {error}".
using BusEventHandler = Callback<Status(ModContext&, const BusEvent&)>;
// Runs when another mod calls it: its values go back to the caller, or its error, whose
// English text the caller gets beside a `Failed`.
using BusCommand = Callback<Result<Vec<bus::Value>>(ModContext&, const Vec<bus::Value>&)>;

struct BusMod {
    u32 slot;
    String name; // empty when it is not valid UTF-8
    String version;
    bool alive; // its heartbeat is less than 5 s old
};

struct BusExport {
    String owner; // the owner's bus name; empty when its slot is free
    u8 kind;
    String name;
    String value;
    bool alive; // its owner is alive
};

class BusOps {
  public:
    // Whether this mod joined the bus.
    bool attached() const;
    // This mod's name on the bus, `mirel-{mod name}`, also when running alone: the sender of
    // its own events, which come back to its handlers.
    Str name() const;

    // Posts an event to every mod on the bus, this one included: each hands it to its handlers
    // on its next tick (the sender tells a mod's own events apart). `InvalidArgument` for a
    // name that is not 1 to 47 bytes of UTF-8 or values that take more than 448 bytes.
    Status post(Str event, const Vec<bus::Value>& values);

    // Runs `command` of the mod named `mod` (its bus name) at once, on this thread, and
    // answers with its values or an error (see `CommandAnswer`). A call of this mod itself,
    // or of a mod that is calling this one, is `Busy`.
    bus::CommandAnswer call(Str mod, Str command, const Vec<bus::Value>& arguments);
    // Asks the mod named `mod` to run its action `action` on its next tick. `NoSuchExport`
    // when it is absent or gone, or the name is not UTF-8; `Busy` while its action queue is
    // full. An unknown action name is only written to that mod's log.
    Status queue_action(Str mod, Str action);

    // Every taken slot and every published export, in the block's order, as they are now.
    Vec<BusMod> mods();
    Vec<BusExport> exports();

  private:
    friend class ModContext;
    BusOps(ModBus& bus, u64 now) : bus_(bus), now_(now) {}
    ModBus& bus_;
    u64 now_;
};

namespace detail {
// What the set-up registered, handed to the runtime's bus.
struct BusRegistrations {
    struct Export {
        u8 kind;
        String name;
        String value;
    };
    struct Handler {
        String name;
        BusEventHandler handler;
    };
    struct Command {
        String name;
        BusCommand run;
    };
    Vec<Export> exports;
    Vec<Handler> handlers;
    Vec<Command> commands;
};
} // namespace detail

} // namespace mirel
