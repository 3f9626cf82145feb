// What a mod includes: its entry (name, version, set-up), the definition its set-up fills and
// the context its action handlers and hooks are given. The runtime's own state stays behind
// these three.
#pragma once

#include "config/entry.h"
#include "keys/names.h"
#include "log/log.h"
#include "sys/callback.h"
#include "sys/optional.h"
#include "sys/result.h"

#include <initializer_list>

namespace mirel {

class Runtime;

// Handed to every action handler and hook for the length of its call; it is not kept.
class ModContext {
  public:
    // Tick time in milliseconds: the same for every step of one tick and for every mod of the
    // process.
    u64 now() const { return now_; }
    Str mod_name() const;

    // The last value of `key` (the full dotted key, for example "mod.durvik.start_level") in
    // the merged configuration: the host's text, mirel.toml, then the mod's settings.toml.
    Optional<Str> setting(Str key) const;

    // Asks for one of this mod's actions on the next tick. `NotFound` for a name the mod did
    // not register, `Refused` when the action queue is full.
    Status queue_action(Str name);

    // One log line; area words and back-quoted names as the framework's own lines have them.
    template <typename... Args>
    void log(Str tmpl, const Args&... args) {
        log::write(tmpl, args...);
    }

    // FIXME: the store (get_int, get_bool, set_bool, set_uint, remove) arrives with the
    // per-mod store.
    // FIXME: every, after and cancel arrive with the timers.
    // FIXME: menus, player notifications and world operations arrive with their parts.

  private:
    friend class Runtime;
    ModContext(Runtime& runtime, u64 now) : runtime_(runtime), now_(now) {}

    Runtime& runtime_;
    u64 now_;
};

// Start hooks run once, on the first tick with a player; unload hooks once, at unload.
using Hook = Callback<Status(ModContext&)>;
using ActionHandler = Callback<Status(ModContext&)>;

struct Action {
    String name; // lower-case letters, digits and `_`
    Vec<Hotkey> default_hotkeys;
    ActionHandler handler;
};

// What a mod says about itself at start-up. Its set-up fills it; the runtime takes it over.
class ModDefinition {
  public:
    ModDefinition(Str name, Str version, Vec<ConfigEntry> config)
        : name_(name), version_(version), config_(std::move(config)) {}

    Str name() const { return name_.view(); }
    Str version() const { return version_.view(); }
    Str author() const { return author_.view(); }
    Str description() const { return description_.view(); }
    Str note() const { return note_.view(); }

    void set_author(Str author) { author_ = String(author); }
    void set_description(Str description) { description_ = String(description); }
    // Shown in parentheses after the version.
    void set_note(Str note) { note_ = String(note); }

    // Registers an action; the player may rebind it in the `[keys]` section. A name that is
    // not lower-case letters, digits and `_`, or one already registered, is reported in the
    // log at start-up and the handler is dropped.
    void add_action(Str action_name, ActionHandler handler) {
        add_action(action_name, {}, std::move(handler));
    }
    void add_action(Str action_name, std::initializer_list<Hotkey> default_hotkeys,
                    ActionHandler handler);
    // The toggle action of the mod's next menu: `menu`, then `menu_2`, `menu_3`, ..., on F10.
    // False when it could not be registered (the mod already has an action of that name).
    // FIXME: the menu's pages arrive with the menu model; until then a menu is its toggle
    // action and whether it is open.
    bool add_menu();
    void on_start(Hook hook) { start_hooks_.push(std::move(hook)); }
    void on_unload(Hook hook) { unload_hooks_.push(std::move(hook)); }

    // As `ModContext::setting`, for the set-up.
    Optional<Str> setting(Str key) const;

  private:
    friend class Runtime;

    String name_;
    String version_;
    String author_;
    String description_;
    String note_;
    Vec<Action> actions_;
    Vec<u32> menu_actions_;
    // Problems with the registrations, written to the log with the other start-up warnings.
    Vec<String> warnings_;
    Vec<Hook> start_hooks_;
    Vec<Hook> unload_hooks_;
    Vec<ConfigEntry> config_;
};

// A mod's identity is known before its set-up runs: the log file and the banner need it.
struct ModEntry {
    Str name;
    Str version;
    void (*setup)(ModDefinition& mod);
};

// Supplied by the mod that links this runtime.
extern const ModEntry linked_mod;

} // namespace mirel
