/*
 * Reads the current gamepad through a GameInput object that is created on the first read and then
 * kept. An atomic state lets one thread create it while the others spin until the outcome is
 * stored. That store also publishes the object pointer and the failure status, which are plain
 * fields, so they may be read only after the state has been loaded. Release must not overlap a
 * read, because a read uses the object without holding a lock or a reference.
 */
#include "pad/game_input.h"

#include "pad/game_input_interface.h"
#include "state/rt_state.h"
#include "sys/link.h"
#include "sys/load.h"
#include "win32/image_imports.h"
#include "win32/load_library.h"
#include "win32/loaded_modules.h"

namespace mirel::pad {
namespace {

using namespace game_input;

// Method `slot` of a COM object; null when its table or the slot is empty.
template <typename Method>
Method method(void* object, u32 slot) {
    // The method type is the caller's promise: nothing checks it against the slot. Entries are 8
    // bytes wide, so slot 22 lies 176 bytes into the table.
    u64 table = load_at<u64>(reinterpret_cast<u64>(object));
    if (!table) return nullptr;
    return reinterpret_cast<Method>(load_at<u64>(table + u64(slot) * 8));
}

void release_object(void* object) {
    if (Release release = method<Release>(object, release_slot)) release(object);
}

// The game's own import first: it names the GameInput the game was built against.
Create find_create() {
    if (void* bound =
            win32::bound_import_by_ordinal(link::game_base(), "gameinput.dll", create_ordinal))
        return reinterpret_cast<Create>(bound);
    void* found = win32::find_module_function("GameInput.dll", "GameInputCreate");
    if (!found) {
        // Loads the library only when the lookup by name found nothing.
        const void* loaded = win32::load_library(u"GameInput.dll");
        if (loaded) found = win32::find_export(loaded, "GameInputCreate");
    }
    return reinterpret_cast<Create>(found);
}

PadState converted(const GamepadState& state) {
    PadState out;
    // Bit 2 of the source, value 4, becomes button_bits[2], 0x1000. Source bits beyond the table
    // are dropped.
    for (u32 bit = 0; bit < sizeof(button_bits) / sizeof(button_bits[0]); ++bit)
        if (state.buttons & (1u << bit)) out.buttons |= button_bits[bit];
    out.left_trigger = trigger_level(state.left_trigger);
    out.right_trigger = trigger_level(state.right_trigger);
    out.thumb_x = stick_axis(state.left_x);
    out.thumb_y = stick_axis(state.left_y);
    out.present = true;
    return out;
}

} // namespace

// Runs once, on the thread that moved the state to Resolving. It ends with either object_ set or
// failure_ giving the reason.
void GameInputSource::resolve() {
    Create create = find_create();
    if (!create) {
        failure_ = GameInputStatus::NoCreate;
        return;
    }
    void* created = nullptr;
    // A failed call's object is not trusted enough to be released.
    if (create(&created) < 0 || !created) {
        failure_ = GameInputStatus::CreateFailed;
        return;
    }
    // Only the generation whose method slots are known is called into; the answer holds a
    // reference of its own.
    void* object = nullptr;
    QueryInterface query = method<QueryInterface>(created, query_interface_slot);
    // A missing method counts as a failed call, so one test below covers both.
    i32 answer = query ? query(created, &interface_id, &object) : -1;
    // The creation reference is dropped whether or not the query succeeded, and only after it,
    // since the query needs a live object.
    release_object(created);
    if (answer < 0 || !object) {
        failure_ = GameInputStatus::CreateFailed;
        return;
    }
    object_ = object;
}

GameInputStatus GameInputSource::read(PadState& out) {
    // Cleared first, so each early return leaves no stale input from the last tick.
    out = PadState();
    // Leaves the state alone, so a later call can still create the object.
    if (!link::ok()) return GameInputStatus::Untried;
    State state = state_.load(std::memory_order_acquire);
    if (state == State::Untried) {
        State expected = State::Untried;
        // Of several threads that saw Untried, the exchange lets just one through to resolve.
        if (state_.compare_exchange_strong(expected, State::Resolving, std::memory_order_acq_rel)) {
            resolve();
            state_.store(object_ ? State::Ready : State::Unavailable, std::memory_order_release);
        }
    }
    // Reloads the state for the creating thread too, whose local copy still says Untried.
    while ((state = state_.load(std::memory_order_acquire)) == State::Resolving)
        __builtin_ia32_pause();
    if (state != State::Ready) return failure_;

    CurrentReading current = method<CurrentReading>(object_, current_reading_slot);
    void* reading = nullptr;
    if (!current || current(object_, kind_gamepad, nullptr, &reading) < 0 || !reading)
        return GameInputStatus::NoReading;
    GamepadState gamepad = {};
    GamepadStateOf state_of = method<GamepadStateOf>(reading, gamepad_state_slot);
    bool taken = state_of && state_of(reading, &gamepad);
    // Released before the result is tested, so both outcomes give the reading back; the values are
    // already copied.
    release_object(reading);
    if (!taken) return GameInputStatus::NoReading;
    out = converted(gamepad);
    return GameInputStatus::Reading;
}

void GameInputSource::release() {
    if (state_.load(std::memory_order_acquire) == State::Ready) release_object(object_);
    object_ = nullptr;
    failure_ = GameInputStatus::Untried;
    // Unavailable rather than Untried, so a later read can't create a new object; it returns the
    // Untried status set above.
    state_.store(State::Unavailable, std::memory_order_release);
}

GameInputStatus read_game_input(PadState& out) {
    return rt_state().game_input.read(out);
}

void release_game_input() {
    rt_state().game_input.release();
}

} // namespace mirel::pad
