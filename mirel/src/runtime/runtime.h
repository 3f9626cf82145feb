// The runtime object: everything one loaded copy of the module needs between ticks. Its state
// is its own; mods reach it only through `ModContext`.
#pragma once

#include "button_prompt/prompts.h"
#include "engine/controls.h"
#include "engine/movie_store.h"
#include "events/game_events.h"
#include "i18n/game_language.h"
#include "keys/keyboard.h"
#include "menu/menu_movie.h"
#include "menu/menus.h"
#include "menu/text_menus.h"
#include "mirel/mod.h"
#include "overlay/image_overlay.h"
#include "pad/reading.h"
#include "profile/profiler.h"
#include "registry/action_registry.h"
#include "runtime/action_runner.h"
#include "runtime/home_thread.h"
#include "runtime/menu_picker.h"
#include "runtime/mod_bus.h"
#include "runtime/pad_chord.h"
#include "runtime/shared_menu_keys.h"
#include "runtime/start_warnings_notice.h"
#include "schedule/timers.h"
#include "script/script_table.h"
#include "settings/runtime_settings.h"
#include "speech/render/game_movie.h"
#include "speech/render/game_scene.h"
#include "speech/render/movie_metrics.h"
#include "speech/speech.h"
#include "storage/store.h"
#include "world/world.h"

namespace mirel {

enum class StartMode : u8 { Early, FirstInputCall };

class Runtime {
  public:
    // `home_thread` 0: chosen by the first tick (an early start). `now`: the start-up's time.
    Runtime(RuntimeSettings settings, SpeechSettings speech, StartMode mode, u32 home_thread,
            u64 now, ModDefinition&& mod);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // One frame: the input phase on every calling thread, then the work phase (tick.cpp).
    void run_tick(u64 now);
    // What unload releases, in order, before the host drops this copy (teardown.cpp).
    void tear_down(u64 now);

    // The end of start-up: resolves the hotkeys, then writes every start-up warning (those in
    // `config_warnings` first, then the registrations', then the hotkeys') and one line per
    // action. With any warning, the player is told on the first tick with a player that
    // `log_file` (empty: no log file) holds them.
    void report_start(config::Warnings& config_warnings, String log_file);

    Optional<u32> find_action(Str name) const { return actions_.find(name); }
    // Joins the bus with the mod's exports and the framework's; the end of start-up.
    void join_bus(Str version, u64 now);
    // Another mod's command call, with the re-entrancy flag held: a status of the bus's
    // entry function.
    i32 serve_command(Str name, const Vec<bus::Value>& arguments, u8* output, u64 capacity,
                      u64* output_length);
    // The runtime's bus, for the registrations of the mod and for tests.
    ModBus& bus() { return bus_; }
    const RuntimeSettings& settings() const { return settings_; }
    Str mod_name() const { return mod_name_.view(); }
    Optional<Str> setting(Str key) const;
    // The speech board, for tests.
    const speech::Speech& speech() const { return speech_; }
    // The mod's menus, for their renderer.
    menu::Menus& menus() { return menus_; }
    const menu::Menus& menus() const { return menus_; }

  private:
    // The store and timer operations of the context reach them directly.
    friend class ModContext;
    friend class StoreOps;
    friend class TimerOps;
    friend class ImageOps;
    friend class InputOps;
    friend class PromptOps;
    friend class ZoneOps;
    friend class ScriptOps;

    // What this tick read from the player's devices.
    struct Input {
        u8 keyboard[keys::snapshot_size];
        pad::InputReading pads;
        pad::PadState pad; // merged for the menus
    };

    void read_input(u64 now);
    // The whole keyboard: typing in a menu, a menu opening or a prompt being shown records
    // every key already held.
    void read_whole_keyboard();
    // The key table's keys and the bound ones: enough for hotkeys and the device used last.
    void read_keyboard_keys();
    // This tick's devices as the menus read them.
    menu::Devices menu_devices() const;
    void read_hotkeys(u64 now);
    void take_queued_actions();
    void publish_held_keys(u64 now);
    void hold_game_controls(u64 now);
    // The game's controls are held for a menu, this mod's or another's (prompt_steps.cpp).
    bool controls_held(u64 now) const;
    void fire_prompts(u64 now);
    void show_prompts(u64 now);
    // Here and, for every other mod, on the bus; never lowered.
    void hold_controls_until(u64 until);
    void run_start_hooks(u64 now);
    void tell_start_warnings();
    void run_timers(u64 now);
    void run_events(u64 now);
    void run_pending_actions(u64 now);
    void dispatch_fired(u64 now);
    void collect_menu_input(u64 now);
    void run_menus(u64 now);
    void run_speech(u64 now);
    void tick_menus(u64 now);
    void show_menus(u64 now);
    void show_menu_as_text(usize menu, u64 now);
    void hide_menus(u64 now);
    // The controller chord, the picker and shared menu hotkeys (pad_menu_steps.cpp).
    void open_requested_menu(u64 now);
    void run_pad_menu(u64 now);
    void leave_shared_menu_key();
    void answer_chord(u64 now);
    void open_first_menu(ModContext& context);
    // The picker over every mod's menu, or this mod's own menu when it is the only one.
    void show_picker(ModContext& context, Str area);
    void forward_pad_buttons(u64 now);
    // Takes every hook out of `hooks` and runs each once, in registration order; a failure is
    // logged as "{kind} hook failed: {error}" and the rest still run. Each hook is destroyed
    // right after its call.
    void run_hooks_once(Vec<Hook>& hooks, u64 now, Str kind);

    RuntimeSettings settings_;
    // Before every part that may time its work.
    Profiler profiler_;
    // The speech board and its drawing, with the `[speech]` settings.
    speech::Speech speech_;
    String mod_name_;
    Vec<ConfigEntry> config_;
    // Before everything that runs the mod's code, so that it outlives all of it.
    ModStateSlot mod_state_;
    ActionRegistry actions_;
    Vec<String> registration_warnings_;
    Vec<Hook> start_hooks_;
    Vec<Hook> unload_hooks_;
    StartWarningsNotice start_warnings_;
    ModBus bus_;
    // The first menu's action, published as the mod's menu export; empty without a menu.
    String first_menu_action_;
    Timers timers_;
    storage::Store store_;
    World world_;
    events::GameEvents events_;
    i18n::GameLanguage game_language_;
    script::ScriptTable script_functions_;

    HomeThread home_;
    ActionRunner runner_;
    Input input_ = {};
    pad::PadReader pads_;
    // Set when this tick's snapshot holds every key, so that a step needing them all does
    // not ask again.
    bool keyboard_is_whole_ = false;
    engine::ControlHold controls_;
    // The game's controls are held on every tick before this time.
    u64 controls_held_until_ = 0;
    // This tick's fired actions in the order found, each once; kept between ticks so that an
    // idle tick allocates nothing.
    Vec<u32> fired_;
    menu::Menus menus_;
    // Set by unload, so that resources a tick would release after a delay go at once.
    bool unloading_ = false;
    // Every UI movie this copy loaded into the game (the menus' and the images'), removed at
    // unload. A menu's `menu::MenuMovie` is made with this shelf.
    engine::MovieShelf movies_;
    overlay::ImageOverlay images_{movies_};
    // The speech host's drawing: the game's scene and the speech movie behind the renderer,
    // which counts its log lines with the board's.
    speech::GameSpeechScene speech_scene_{world_};
    speech::GameSceneLink speech_scene_link_{speech_scene_};
    speech::GameSpeechMovie speech_movie_{movies_};
    speech::GameMovieLink speech_movie_link_{speech_movie_};
    speech::Renderer speech_renderer_{speech_scene_link_, speech_movie_link_, speech_.log_cap(),
                                      speech::movie_text_metrics()};
    button_prompt::ButtonPrompts prompts_;
    // One movie per menu record, in the records' order; made when a record first shows.
    Vec<Box<menu::MenuMovie>> menu_movies_;
    // Menus drawn in the game's help-text box because their movie couldn't be loaded.
    menu::TextMenus text_menus_;
    // The view being handed to a movie, kept so that its texts keep their room between ticks.
    menu::MenuView shown_view_;

    // The controller menu chord, the picker it and shared hotkeys open, and the hotkeys shared.
    Optional<u32> first_menu_index_;
    PadChordReader chord_;
    SharedMenuKeys menu_keys_;
    // The picker's record among the menus, made on first use; `picker_` is its source.
    Optional<usize> picker_record_;
    MenuPicker* picker_ = nullptr;
    // The player picked this mod's own menu: it opens on the next tick.
    bool first_menu_requested_ = false;
    // A shared menu hotkey was pressed and this mod answers it with the picker.
    bool picker_key_pressed_ = false;
    // The host forwarded its buttons on the last tick.
    bool forwarding_pad_ = false;
};

} // namespace mirel
