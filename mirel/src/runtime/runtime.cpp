/*
 * Builds the running mod from its settings and definition, connects it to the bus, and backs the
 * context calls that hooks, actions and commands make. The constructor takes the definition apart
 * into members. Reporting the start resolves the hotkeys, and joining the bus publishes them, so
 * the report has to come first for the published keys to match the player's settings. Holding the
 * game's controls is shared state: a local deadline and one on the bus are raised together.
 */
#include "runtime/runtime.h"

#include "pad/names.h"
#include "runtime/action_queue.h"
#include "runtime/module_state.h"
#include "sys/link.h"
#include "win32/clock.h"

namespace mirel {
namespace {

// Searches from the back, so the later of two entries with the same key wins: 3 followed by 5
// gives 5. The index runs one ahead because an unsigned counter can't go below zero.
Optional<Str> last_value(const Vec<ConfigEntry>& entries, Str key) {
    for (usize i = entries.size(); i > 0; --i)
        if (entries[i - 1].key() == key) return entries[i - 1].value();
    return {};
}

} // namespace

// Members initialise in the order they are declared, whatever the order here. `settings_` must
// therefore be declared before the members built from it, and `mod_name_` before `store_`, since
// the parameters they came from have been moved out by then.
Runtime::Runtime(RuntimeSettings settings, SpeechSettings speech, StartMode mode, u32 home_thread,
                 u64 now, ModDefinition&& mod)
    : settings_(std::move(settings)), profiler_(settings_.profile_actions, settings_.profile_ms),
      speech_(speech), mod_name_(std::move(mod.name_)), config_(std::move(mod.config_)),
      mod_state_(std::move(mod.state_)), actions_(std::move(mod.actions_)),
      registration_warnings_(std::move(mod.warnings_)), start_hooks_(std::move(mod.start_hooks_)),
      unload_hooks_(std::move(mod.unload_hooks_)), store_(mod_name_.view()),
      game_language_(settings_.game_language.view()),
      script_functions_(std::move(mod.script_functions_)),
      // The start-up call was the home thread's first: another thread ticking right after it
      // must not take the role over.
      home_(mode == StartMode::FirstInputCall ? home_thread : 0,
            mode == StartMode::FirstInputCall ? now : 0),
      runner_(settings_.model_wait_ms, profiler_),
      menus_(std::move(mod.menu_sources_), mod.menu_actions_), prompts_(std::move(mod.prompts_)),
      chord_(settings_.pad_menu_chord, settings_.pad_menu_hold_ms) {
    bus_.take(std::move(mod.bus_));
    for (GameEventHandler& handler : mod.game_event_handlers_)
        events_.add_handler(std::move(handler));
    for (auto& created : mod.entity_created_)
        events_.add_created_handler(created.kind, std::move(created.handler));
    for (auto& removed : mod.entity_removed_)
        events_.add_removed_handler(removed.kind, std::move(removed.handler));
    // The first menu registered is the one the chord and the shared hotkey open. Without a menu
    // the index stays empty, and `run_pad_menu` returns at once.
    if (!mod.menu_actions_.empty()) {
        first_menu_action_ = String(actions_.name(mod.menu_actions_[0]));
        first_menu_index_ = mod.menu_actions_[0];
    }
}

// Publishes the chord as "chord;hold", the form `PadChordReader::parse_published` reads in the
// other mods. If the bus can't be joined, the mod acts as its own host with its own chord.
void Runtime::join_bus(Str version, u64 now) {
    // With the chord switched off this mod offers no chord hosting: another mod hosts it.
    String chord;
    if (settings_.pad_menu) {
        chord = pad::display_chord(settings_.pad_menu_chord);
        format_into(chord, ";{}", settings_.pad_menu_hold_ms);
    }
    // The hotkeys as resolved from the settings, so they are what the player presses.
    if (first_menu_index_) menu_keys_.set_own(actions_.bindings(first_menu_index_.value()));
    String keys = menu_keys_.export_value();
    bus_.join(
        {mod_name_.view(), version, first_menu_action_.view(), chord.view(), keys.view(), now});
    if (!bus_.attached()) chord_.host_alone(bus_.bus_name(), first_menu_index_.has_value());
}

// Reached from `ModuleEntry::serve_call` with the entry flag held, so no tick runs meanwhile. The
// call comes from outside a tick and carries no time, so the clock is read here.
i32 Runtime::serve_command(Str name, const Vec<bus::Value>& arguments, u8* output, u64 capacity,
                           u64* output_length) {
    ModContext context(*this, clock::now_ms());
    return bus_.serve_command(context, profiler_, name, arguments, output, capacity, output_length);
}

// Registration and hotkey warnings both join the list before it is logged and its problems are
// handed to `start_warnings_`; one added later would miss both.
void Runtime::report_start(config::Warnings& config_warnings, String log_file) {
    for (String& warning : registration_warnings_) config_warnings.push(std::move(warning));
    registration_warnings_ = Vec<String>();
    actions_.resolve_bindings(config::section(config_, "keys"), link::mod_position().alone(),
                              config_warnings);
    for (const String& warning : config_warnings.lines()) log::write("config: {}", warning);
    start_warnings_.arm(config_warnings.problems(), std::move(log_file));
    actions_.log_bindings();
}

Optional<Str> Runtime::setting(Str key) const {
    return last_value(config_, key);
}

void Runtime::run_hooks_once(Vec<Hook>& hooks, u64 now, Str kind) {
    Vec<Hook> taken = hooks.take();
    ModContext context(*this, now);
    for (Hook& hook : taken) {
        Status status = hook(context);
        // A failed hook is logged and the remaining ones still run.
        if (!status) log::write("{} hook failed: {}", kind, status.error().text());
        hook = Hook();
    }
}

Optional<Str> ModDefinition::setting(Str key) const {
    return last_value(config_, key);
}

ModStateSlot& ModContext::state_slot() {
    return runtime_.mod_state_;
}

Str ModContext::mod_name() const {
    return runtime_.mod_name();
}

Optional<Str> ModContext::setting(Str key) const {
    return runtime_.setting(key);
}

// Checks the name now, so the caller learns of an unknown one at once, then pushes straight to the
// queue. `ModuleEntry::queue_action` would find the flag taken during a tick and skip that check.
Status ModContext::queue_action(Str name) {
    if (!runtime_.find_action(name)) return Error::not_found();
    return module_state().queue.push(name);
}

// The deadline only moves forward: with 5350 set, a request for 5100 changes nothing here, so a
// short hold can't cut a longer one.
void Runtime::hold_controls_until(u64 until) {
    if (until > controls_held_until_) controls_held_until_ = until;
    // Every mod holds the game's controls while any mod's menu wants them held.
    bus_.raise_controls_held_until(until);
}

void InputOps::hold_game_controls_until(u64 until) {
    context_.runtime_.hold_controls_until(until);
}

u16 InputOps::pad_buttons() const {
    return context_.runtime_.input_.pad.buttons;
}

u16 InputOps::pad_buttons_pressed() const {
    return context_.runtime_.pads_.newly_pressed();
}

bool InputOps::last_device_is_pad() const {
    return context_.runtime_.pads_.last_device_is_pad();
}

} // namespace mirel
