#include "registry/action_registry.h"

#include "sys/format.h"
#include "win32/clock.h"

namespace mirel {
namespace {

// A release and a new press closer than this are one press seen twice by a bouncing key.
constexpr u64 bounce_ms = 50;

bool share_a_hotkey(const Vec<Hotkey>& a, const Vec<Hotkey>& b) {
    for (const Hotkey& hotkey : a)
        if (b.contains(hotkey)) return true;
    return false;
}

Vec<Hotkey> without_duplicates(const Vec<Hotkey>& hotkeys) {
    Vec<Hotkey> kept;
    for (const Hotkey& hotkey : hotkeys)
        if (!kept.contains(hotkey)) kept.push(hotkey);
    return kept;
}

void add_watched(Vec<u8>& keys, u8 vk) {
    for (u8 seen : keys)
        if (seen == vk) return;
    keys.push(vk);
}

// A modifier as a binding's key is down through any of its three codes.
void watch(Vec<u8>& keys, KeyId key) {
    const u8* group = key == keys::key_ctrl    ? keys::ctrl_codes
                      : key == keys::key_shift ? keys::shift_codes
                      : key == keys::key_alt   ? keys::alt_codes
                                               : nullptr;
    if (!group) {
        add_watched(keys, keys::virtual_key(key));
        return;
    }
    for (usize i = 0; i < 3; ++i) add_watched(keys, group[i]);
}

} // namespace

namespace registry {

bool valid_action_name(Str name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

Optional<u32> register_action(Vec<Action>& actions, Vec<String>& warnings, Str name,
                              Vec<Hotkey> default_hotkeys, ActionHandler handler) {
    if (!valid_action_name(name)) {
        warnings.push(format(
            "action name `{}` is not lower-case letters, digits and `_`; not registered", name));
        return {};
    }
    for (const Action& action : actions) {
        if (action.name == name) {
            warnings.push(format("action `{}` registered twice; keeping the first", name));
            return {};
        }
    }
    // A key id outside the table would reach the key table's bounds check on the first
    // lookup; the action keeps its other hotkeys.
    Vec<Hotkey> defaults;
    for (const Hotkey& hotkey : default_hotkeys) {
        if (hotkey.key >= key_count) {
            warnings.push(format("action `{}`: default hotkey with key id {} is not a key; dropped",
                                 name, hotkey.key));
            continue;
        }
        defaults.push(keys::with_own_modifier(hotkey));
    }
    actions.push(Action{String(name), std::move(defaults), std::move(handler)});
    return u32(actions.size() - 1);
}

void fire(Vec<u32>& fired, u32 index) {
    for (u32 seen : fired)
        if (seen == index) return;
    fired.push(index);
}

} // namespace registry

void ModDefinition::add_action(Str action_name, std::initializer_list<Hotkey> default_hotkeys,
                               ActionHandler handler) {
    Vec<Hotkey> defaults;
    for (const Hotkey& hotkey : default_hotkeys) defaults.push(hotkey);
    (void)registry::register_action(actions_, warnings_, action_name, std::move(defaults),
                                    std::move(handler));
}

Status ModDefinition::add_menu(Box<MenuSource> source) {
    String action_name =
        menu_actions_.empty() ? String("menu") : format("menu_{}", menu_actions_.size() + 1);
    Vec<Hotkey> f10;
    f10.push(keys::F10);
    Optional<u32> index = registry::register_action(
        actions_, warnings_, action_name, std::move(f10), [](ModContext&) -> Status { return {}; });
    if (!index) return Error::refused("the mod already has an action of the menu's name");
    menu_actions_.push(index.value());
    menu_sources_.push(std::move(source));
    return {};
}

ActionRegistry::ActionRegistry(Vec<Action> actions) : actions_(std::move(actions)) {
    for (usize i = 0; i < actions_.size(); ++i) {
        bindings_.push(without_duplicates(actions_[i].default_hotkeys));
        presses_.push(PressState{});
    }
}

Optional<u32> ActionRegistry::find(Str action_name) const {
    for (usize i = 0; i < actions_.size(); ++i)
        if (actions_[i].name == action_name) return u32(i);
    return {};
}

void ActionRegistry::bind_from(const Vec<config::SectionPair>& keys, bool only_mod,
                               config::Warnings& warnings) {
    for (usize i = 0; i < actions_.size(); ++i) {
        const Action& action = actions_[i];
        for (const config::SectionPair& entry : keys) {
            if (!(entry.key == action.name.view())) continue;
            Result<Vec<Hotkey>, BindingError> parsed = keys::parse_bindings(entry.value);
            if (parsed)
                bindings_[i] = without_duplicates(parsed.value());
            else
                warnings.add("`keys.{}` = {}: {}; keeping the default", action.name, entry.value,
                             binding_error_text(parsed.error()));
            break;
        }
    }
    if (only_mod) {
        for (const config::SectionPair& entry : keys)
            if (!find(entry.key)) warnings.add("`keys.{}`: no action has that name", entry.key);
    }
    for (usize i = 0; i < actions_.size(); ++i)
        for (usize j = i + 1; j < actions_.size(); ++j)
            if (share_a_hotkey(bindings_[i], bindings_[j]))
                warnings.add("`{}` and `{}` share a hotkey; both will run", actions_[i].name,
                             actions_[j].name);
}

void ActionRegistry::resolve_bindings(const Vec<config::SectionPair>& keys, bool only_mod,
                                      config::Warnings& warnings) {
    warnings.about("[keys]", [&] { bind_from(keys, only_mod, warnings); });
    watched_keys_.clear();
    for (const Vec<Hotkey>& hotkeys : bindings_)
        for (const Hotkey& hotkey : hotkeys) watch(watched_keys_, hotkey.key);
}

void ActionRegistry::log_bindings() const {
    for (usize i = 0; i < actions_.size(); ++i) {
        const Vec<Hotkey>& hotkeys = bindings_[i];
        if (hotkeys.empty()) {
            log::write("action `{}` (unbound)", actions_[i].name);
            continue;
        }
        String line = format("action `{}` on ", actions_[i].name);
        for (usize k = 0; k < hotkeys.size(); ++k) {
            if (k) line.append(", ");
            keys::append_hotkey(line, hotkeys[k]);
        }
        log::write_line(line);
    }
}

void ActionRegistry::read_hotkeys(const u8 snapshot[256], u64 now, Vec<u32>& fired) {
    for (usize i = 0; i < actions_.size(); ++i) {
        bool down = false;
        for (const Hotkey& hotkey : bindings_[i]) {
            if (keys::hotkey_down(hotkey, snapshot)) {
                down = true;
                break;
            }
        }
        PressState& press = presses_[i];
        if (down && !press.was_down) {
            u64 since = clock::elapsed(now, press.last_release);
            bool bounce = press.released && since < bounce_ms;
            if (!bounce) registry::fire(fired, u32(i));
        } else if (!down && press.was_down) {
            press.last_release = now;
            press.released = true;
        }
        press.was_down = down;
    }
}

} // namespace mirel
