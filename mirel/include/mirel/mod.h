// What a mod includes: its entry (name, version, set-up), the definition its set-up fills (its
// actions, hooks, menus, script functions and state) and the context every handler is given,
// which reaches each concern through one part of it: `store()`, `timers()`, `images()`,
// `input()`, `prompts()`, `world()`, `script()`, `game()`, `bus()`. The runtime's own state stays
// behind these; the headers of mirel/include and mirel-rt/include are all a mod sees.
#pragma once

#include "mirel/box.h"
#include "mirel/bus.h"
#include "mirel/callback.h"
#include "mirel/config_entry.h"
#include "mirel/events.h"
#include "mirel/game.h"
#include "mirel/hotkey.h"
#include "mirel/log.h"
#include "mirel/menu.h"
#include "mirel/optional.h"
#include "mirel/prompts.h"
#include "mirel/result.h"
#include "mirel/script.h"
#include "mirel/world.h"

#include <initializer_list>

namespace mirel {

class Runtime;
class ModContext;

namespace detail {
// One address per type: how the mod's state is told apart from another type without RTTI.
template <typename T>
inline constexpr char state_tag = 0;
} // namespace detail

// The mod's own state object, owned by the runtime from the set-up until after the unload
// hooks. Made by `ModDefinition::make_state`, reached through `ModContext::state`.
class ModStateSlot {
  public:
    ModStateSlot() = default;
    ModStateSlot(const ModStateSlot&) = delete;
    ModStateSlot& operator=(const ModStateSlot&) = delete;
    ModStateSlot(ModStateSlot&& other) noexcept
        : object_(other.object_), destroy_(other.destroy_), tag_(other.tag_) {
        other.object_ = nullptr;
        other.destroy_ = nullptr;
        other.tag_ = nullptr;
    }
    ModStateSlot& operator=(ModStateSlot&&) = delete;
    ~ModStateSlot() { clear(); }

    template <typename T>
    void hold(T* object) {
        clear();
        object_ = object;
        destroy_ = [](void* held) { sys::destroy(static_cast<T*>(held)); };
        tag_ = &detail::state_tag<T>;
    }
    // The object when it is a `T`; null when there is none or it is of another type.
    template <typename T>
    T* get() const {
        return tag_ == &detail::state_tag<T> ? static_cast<T*>(object_) : nullptr;
    }

    // Destroys the object now; the runtime does so at unload.
    void release() { clear(); }

  private:
    void clear() {
        if (destroy_) destroy_(object_);
        object_ = nullptr;
        destroy_ = nullptr;
        tag_ = nullptr;
    }

    void* object_ = nullptr;
    void (*destroy_)(void*) = nullptr;
    const void* tag_ = nullptr;
};

// The text the player entered, or nothing when the prompt was cancelled or not shown.
using TextAnswer = Callback<Status(ModContext&, Optional<Str> text)>;

// The mod's own store, kept in mods\{mod name}\store.txt: read on first use, written once
// changes have been quiet for a second, and at unload. Keys are compared byte for byte; a key
// must be UTF-8, not empty, and not start with `#` (`InvalidArgument` otherwise). Setting the
// same value again still counts as a change.
class StoreOps {
  public:
    // The value trimmed of white space, when it is an optional sign and decimal digits
    // within the signed 64-bit range.
    Optional<i64> get_int(Str key);
    // The value trimmed of white space, when it is an optional `+` and decimal digits within
    // the unsigned 64-bit range.
    Optional<u64> get_uint(Str key);
    // "true", "yes", "on", "1" or "false", "no", "off", "0" in any case; anything else is
    // absent.
    Optional<bool> get_bool(Str key);
    // The text as stored, whatever it holds; `NotFound` when the key has no value.
    Result<String> get_text(Str key);
    // Stores the number in decimal, or "true" or "false".
    Status set_int(Str key, i64 value);
    Status set_uint(Str key, u64 value);
    Status set_bool(Str key, bool value);
    // Any UTF-8 text without NUL (`InvalidArgument` otherwise); tabs, line breaks and
    // backslashes are written escaped and read back as they were.
    Status set_text(Str key, Str value);
    void remove(Str key);

  private:
    friend class ModContext;
    explicit StoreOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

// Names a timer for `TimerOps::cancel`; a mod's first timer is 1 and ids are never reused.
using TimerId = u64;
// An error returned is written to the log as a hook's is; the timer keeps its schedule.
using TimerCallback = Callback<Status(ModContext&)>;

// Timers run on the runtime's thread, in the tick, after the start hooks; those due in the
// same tick run in order of due time, then of creation. A timer made inside a callback waits
// for the next tick even when it is due at once. The callback's captured state is destroyed
// with the timer.
class TimerOps {
  public:
    // Runs `callback` at the first tick `period_ms` after now, and then `period_ms` after
    // each tick that ran it: after a long pause it runs once, not once per missed period.
    TimerId every(u64 period_ms, TimerCallback callback);
    // Runs `callback` once, at the first tick `delay_ms` after now.
    TimerId after(u64 delay_ms, TimerCallback callback);
    // The timer does not run again; safe from inside any timer's callback, its own included.
    // `NotFound` when no timer of that id is waiting (a one-shot that has run, a second
    // cancel).
    Status cancel(TimerId id);

  private:
    friend class ModContext;
    explicit TimerOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

// The player's controllers and the game's own controls, through `ctx.input()`.
class InputOps {
  public:
    // The controllers this tick as XInput button bits: every pad XInput reads while the game's
    // window is in front, and the game's own controller records and GameInput while no key is
    // down.
    u16 pad_buttons() const;
    // Those of `pad_buttons` (and of another mod's published pad) down now and not last tick.
    u16 pad_buttons_pressed() const;
    // Whether the player last used a controller rather than the keyboard, for prompts that
    // name one or the other.
    bool last_device_is_pad() const;
    // Keeps the game's own controls from acting on every tick before `until` (tick clock), so
    // that keys a menu or prompt reads do not also steer the game. A later call may extend the
    // time, never shorten it.
    void hold_game_controls_until(u64 until);

  private:
    friend class ModContext;
    explicit InputOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

// Zones whose entry and exit come to the game-event handlers as `ZoneEntered` and `ZoneLeft`
// (events.h), checked in the order added at each look at the player.
class ZoneOps {
  public:
    // Adding a name again replaces that zone in its place. `InvalidArgument` for an empty
    // name, a number that is not finite, a negative radius or a box whose minimum exceeds its
    // maximum.
    Status add(Str name, const Zone& zone);
    // The zone is gone at once; being inside it ends without a `ZoneLeft`. `NotFound` when no
    // zone has that name.
    Status remove(Str name);

  private:
    friend class ModContext;
    explicit ZoneOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

// Images on the screen, drawn in the order added.
class ImageOps {
  public:
    // Adds an image or moves and resizes the one of that name; x, y, width and height are in
    // the menu movie's stage units (its stage is 1280 by 720, scaled to the screen).
    // `InvalidArgument` for an empty name, one holding a tab, line break or NUL, or a number
    // that is not finite.
    Status show(Str name, float x, float y, float width, float height);
    // `NotFound` when no image has that name.
    Status remove(Str name);

  private:
    friend class ModContext;
    explicit ImageOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

// Handed to every action handler and hook for the length of its call; it is not kept.
class ModContext {
  public:
    // Tick time in milliseconds: the same for every step of one tick and for every mod of the
    // process.
    u64 now() const { return now_; }

    // The state the set-up made with `ModDefinition::make_state<T>`. Asking for a type other
    // than the one made, or when none was made, is a broken invariant of the mod: fatal.
    template <typename T>
    T& state() {
        T* held = state_slot().get<T>();
        MIREL_CHECK(held, "the mod's state is not of the type asked for");
        return *held;
    }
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

    // Shows a one-line message through the game's notification display. `NotReady` when the
    // game has no UI to show it on yet; there is no retry.
    Status notify(Str text);

    // The mod's own store, its timers and its images on the screen.
    StoreOps store() { return StoreOps(*this); }
    TimerOps timers() { return TimerOps(*this); }
    ImageOps images() { return ImageOps(*this); }

    // The controllers and the hold on the game's own controls.
    InputOps input() { return InputOps(*this); }
    // The mod's button prompts (prompts.h).
    PromptOps prompts() { return PromptOps(*this); }
    // Seating, weapons, probes, teleports, player settings and model requests (world.h).
    WorldOps world();

    // The mod's zones (events.h).
    ZoneOps zones() { return ZoneOps(*this); }
    // Calls of the script functions the set-up declared (script.h).
    ScriptOps script() { return ScriptOps(*this); }
    // Stats, health, shooting ability and the no-tiring flag (game.h).
    GameOps game() { return GameOps(); }
    // Events, calls and listings of the other mods in the game (bus.h).
    BusOps bus();

    // Shows a one-line text field titled `title`, holding `initial`, with OK and Cancel, on
    // the next tick; asked from a menu's `handle_event`, over that menu's page, which comes
    // back after it (the menu then hears `BackFromPrompt`). `Failed` naming why (and `answer`
    // never called) when a menu of this mod is open and this is not its handler asking, or when the
    // menu can't be shown. Otherwise `answer` is called once: with the text on OK, with
    // nothing on Cancel or Escape, or when by the next tick the prompt can't be shown.
    Status ask_text(Str title, Str initial, TextAnswer answer);

  private:
    friend class Runtime;
    friend class StoreOps;
    friend class TimerOps;
    friend class ImageOps;
    friend class InputOps;
    friend class PromptOps;
    friend class ZoneOps;
    friend class ScriptOps;
    ModContext(Runtime& runtime, u64 now) : runtime_(runtime), now_(now) {}
    ModStateSlot& state_slot();

    Runtime& runtime_;
    u64 now_;
};

// Start hooks run once, on the first tick with a player; unload hooks once, at unload.
using Hook = Callback<Status(ModContext&)>;
using ActionHandler = Callback<Status(ModContext&)>;
// Handlers of events.h; a failure is logged and the other handlers and events still run.
using GameEventHandler = Callback<Status(ModContext&, const GameEvent&)>;
using EntityCreatedHandler = Callback<Status(ModContext&, const GameEntity&)>;
// With the model identity read when the entity was first seen.
using EntityRemovedHandler = Callback<Status(ModContext&, const GameEntity&, u64 model)>;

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

    // Makes the mod's state object, which every hook, action, timer, menu source and prompt
    // answer reaches as `ctx.state<T>()`; the runtime destroys it after the unload hooks. A
    // second call replaces the first object.
    template <typename T, typename... Args>
    T& make_state(Args&&... args) {
        T* object = sys::create<T>(static_cast<Args&&>(args)...);
        state_.hold(object);
        return *object;
    }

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
    // A menu whose pages `source` builds, opened and closed by the mod's next menu action:
    // `menu`, then `menu_2`, `menu_3`, ..., on F10. `Refused`, and `source` dropped, when the
    // action could not be registered (the mod already has an action of that name).
    Status add_menu(Box<MenuSource> source);
    // Declares a button prompt (prompts.h) that `ctx.prompts()` shows by its name; `held_controls`
    // are the game's control identifiers held back while it is up. `InvalidArgument` naming the
    // field at fault, `NotFound` when `spec.action` is not registered yet, `Refused` for a
    // second prompt of one name; the prompt is then not declared.
    Status add_prompt(const PromptSpec& spec, std::initializer_list<u32> held_controls = {});
    // Declares script functions the mod calls through `ctx.script()`; each row must outlive
    // the mod (a `constexpr` row of the mod's source does).
    void use_script_functions(std::initializer_list<const ScriptFunction*> rows) {
        for (const ScriptFunction* row : rows) script_functions_.push(row);
    }
    // What the mod offers other mods (bus.h). A name that is not 1 to 47 bytes of UTF-8, an
    // export value over 119 bytes, a kind the framework publishes itself (3, 4 or 5) and a
    // second registration of one name (of one kind, for exports) are reported in the log at
    // start-up and dropped. Exports are published in registration order.
    void add_bus_export(u8 kind, Str name, Str value);
    void add_bus_command(Str name, BusCommand command);
    // `name` is an event's name, or `bus_every_event` ("*") for all of them; each event goes to
    // its handlers in registration order.
    void on_bus_event(Str name, BusEventHandler handler);
    void on_start(Hook hook) { start_hooks_.push(std::move(hook)); }
    void on_unload(Hook hook) { unload_hooks_.push(std::move(hook)); }
    // Every game event (events.h), for as long as the mod is loaded.
    void on_game_event(GameEventHandler handler) { game_event_handlers_.push(std::move(handler)); }
    // Entities of `kind` that appear in or leave the game's pool; those there when the mod
    // starts are never announced.
    void on_entity_created(EntityKind kind, EntityCreatedHandler handler) {
        entity_created_.push(EntityCreated{kind, std::move(handler)});
    }
    void on_entity_removed(EntityKind kind, EntityRemovedHandler handler) {
        entity_removed_.push(EntityRemoved{kind, std::move(handler)});
    }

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
    Vec<Box<MenuSource>> menu_sources_; // parallel to `menu_actions_`
    // Problems with the registrations, written to the log with the other start-up warnings.
    Vec<String> warnings_;
    Vec<Hook> start_hooks_;
    Vec<Hook> unload_hooks_;
    struct EntityCreated {
        EntityKind kind;
        EntityCreatedHandler handler;
    };
    struct EntityRemoved {
        EntityKind kind;
        EntityRemovedHandler handler;
    };
    Vec<GameEventHandler> game_event_handlers_;
    Vec<EntityCreated> entity_created_;
    Vec<EntityRemoved> entity_removed_;
    Vec<ConfigEntry> config_;
    ModStateSlot state_;
    Vec<const ScriptFunction*> script_functions_;
    detail::BusRegistrations bus_;
    Vec<detail::PromptDeclaration> prompts_;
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
