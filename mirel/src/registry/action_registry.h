// The mod's actions in registration order (the index identifies an action everywhere), their
// effective hotkeys and the press state that turns a held key into one press.
#pragma once

#include "config/parse.h"
#include "config/warnings.h"
#include "keys/names.h"
#include "mirel/mod.h"

namespace mirel {

namespace registry {

// A name of lower-case letters, digits and `_`, at least one.
bool valid_action_name(Str name);

// Adds the action unless its name is malformed or already taken; the reason then becomes a
// start-up warning and the handler is destroyed at once. The new action's index, if added.
Optional<u32> register_action(Vec<Action>& actions, Vec<String>& warnings, Str name,
                              Vec<Hotkey> default_hotkeys, ActionHandler handler);

// Appends `index` to a tick's fired list unless it is there already.
void fire(Vec<u32>& fired, u32 index);

} // namespace registry

class ActionRegistry {
  public:
    ActionRegistry() = default;
    explicit ActionRegistry(Vec<Action> actions);

    usize size() const { return actions_.size(); }
    Str name(u32 index) const { return actions_[index].name.view(); }
    // The index of the action with exactly this name.
    Optional<u32> find(Str action_name) const;

    // Once, at the end of start-up: each action's hotkeys from its `[keys]` entry, or its
    // defaults. Problems are appended to `warnings` in the order they are found, counted
    // against "[keys]". Unknown names are reported only when this is the one mod of the
    // game: otherwise the section also holds other mods' actions.
    void resolve_bindings(const Vec<config::SectionPair>& keys, bool only_mod,
                          config::Warnings& warnings);
    // One line per action: "action `{}` on F5, Ctrl+F6" or "action `{}` (unbound)".
    void log_bindings() const;
    const Vec<Hotkey>& bindings(u32 index) const { return bindings_[index]; }
    bool has_bindings() const { return !watched_keys_.empty(); }
    // The virtual keys a binding names, each once: all an idle tick needs to ask about.
    const Vec<u8>& watched_keys() const { return watched_keys_; }

    // Turns the snapshot into presses: a binding that starts matching fires its action once,
    // unless the action's bindings stopped matching less than 50 ms ago (a bounce).
    void read_hotkeys(const u8 snapshot[256], u64 now, Vec<u32>& fired);

    // Calls the handler.
    Status run(u32 index, ModContext& context) { return actions_[index].handler(context); }

  private:
    struct PressState {
        bool was_down = false;
        bool released = false; // `last_release` holds a time
        u64 last_release = 0;
    };

    void bind_from(const Vec<config::SectionPair>& keys, bool only_mod, config::Warnings& warnings);

    Vec<Action> actions_;
    Vec<Vec<Hotkey>> bindings_;
    Vec<PressState> presses_;
    Vec<u8> watched_keys_;
};

} // namespace mirel
