// What a mod says about itself at start-up: its name, version, actions and hooks.
#pragma once

#include "config/entry.h"
#include "sys/callback.h"
#include "sys/result.h"

namespace mirel {

class Runtime;

// Start hooks run once, on the first tick with a player; unload hooks once, at unload.
using Hook = Callback<Status(Runtime&, u64 now)>;
using ActionHandler = Callback<Status(Runtime&, u64 now)>;

struct Action {
    String name; // lower-case letters, digits and `_`
    ActionHandler handler;
};

struct ModDefinition {
    String name;
    String version;
    String author;
    String description;
    String note; // shown in parentheses
    Vec<Action> actions;
    Vec<Hook> start_hooks;
    Vec<Hook> unload_hooks;
    // The merged configuration, for the mod's own settings lookups.
    Vec<ConfigEntry> config;

    void add_action(Str action_name, ActionHandler handler) {
        actions.push(Action{String(action_name), std::move(handler)});
    }
    void on_start(Hook hook) { start_hooks.push(std::move(hook)); }
    void on_unload(Hook hook) { unload_hooks.push(std::move(hook)); }
    // The index of the action with exactly this name, or -1.
    i64 find_action(Str action_name) const {
        for (usize i = 0; i < actions.size(); ++i)
            if (actions[i].name == action_name) return i64(i);
        return -1;
    }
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
