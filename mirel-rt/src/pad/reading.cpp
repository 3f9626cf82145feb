/*
 * Each tick goes through here in two steps: `read_sources` gathers the controller sources into one
 * `InputReading`, then `take_keyboard` completes that same reading and works out the new presses
 * and the device used last. The order matters because `merged` consults `keyboard_busy`, which
 * only the second step fills in. `PadReader` carries what must outlive a tick: the XInput wait
 * times, the previous buttons and the previous activity flags. Every source is brought to a
 * `PadState` first, so that one merge rule serves them all.
 */
#include "pad/reading.h"

#include "engine/fixed_build.h"
#include "keys/names.h"
#include "pad/game_input.h"
#include "pad/game_pads.h"
#include "state/rt_state.h"
#include "sys/format.h"
#include "sys/link.h"
#include "sys/load.h"
#include "win32/windows_functions.h"
#include "win32/xinput.h"

namespace mirel::pad {
namespace {

// On a tie the first argument wins, so for 5 and -5 the value already merged stays.
std::int16_t wider(std::int16_t a, std::int16_t b) {
    // -32768 has no positive 16-bit counterpart; as an i32 its magnitude is 32768, which rightly
    // beats 32767.
    auto magnitude = [](std::int16_t v) { return v < 0 ? -i32(v) : i32(v); };
    return magnitude(b) > magnitude(a) ? b : a;
}

u8 larger(u8 a, u8 b) {
    return b > a ? b : a;
}

// The controller menu host forwards its buttons to every mod; 0 when stale or not attached.
u16 bus_buttons(u64 now) {
    return rt_state().bus.forwarded_buttons(now);
}

bool active(const PadState& state, u16 bus) {
    // Tests both signs rather than negating `v`. The threshold itself is still rest: 12000 is
    // idle, 12001 and -12001 are active.
    auto beyond = [](std::int16_t v) {
        return v > stick_active_beyond || v < -stick_active_beyond;
    };
    return state.buttons || bus || state.left_trigger > trigger_active_above ||
           state.right_trigger > trigger_active_above || beyond(state.thumb_x) ||
           beyond(state.thumb_y);
}

u64 eight_keys(const u8* keys) {
    u64 word;
    // A copy rather than a cast, since a byte array need not be aligned for a u64.
    __builtin_memcpy(&word, keys, sizeof word);
    return word;
}

bool any_table_key_down(const u8 keyboard[256]) {
    // 0x80 is the down bit of a Windows keyboard snapshot. The low bit is only the toggle state,
    // so a lit Caps Lock does not count as a key held.
    for (usize key = 0; key < key_count; ++key)
        if (keyboard[keys::virtual_key(KeyId(key))] & 0x80) return true;
    return false;
}

void append_state(String& out, const PadState& state, Str absent) {
    // The width of 6 includes the "0x", so 0x10 shows as 0x0010.
    if (state.present)
        format_into(out, "{:#06x}", state.buttons);
    else
        out.append(absent);
}

} // namespace

Str game_input_status_name(GameInputStatus status) {
    switch (status) {
    case GameInputStatus::Untried:
        return "untried";
    case GameInputStatus::NoCreate:
        return "no GameInputCreate";
    case GameInputStatus::CreateFailed:
        return "create failed";
    case GameInputStatus::NoReading:
        return "no reading";
    case GameInputStatus::Reading:
        return "reading";
    }
    // Reached only by a value outside the enumerators.
    return "untried";
}

// Every tick, so eight keys at a time in plain code rather than a byte loop only some
// optimisation levels widen. Codes 0 and 255 are no keys: the first word's low byte and the
// last word's high byte are masked off.
bool any_key_down(const u8 keyboard[256]) {
    constexpr u64 down_bits = 0x8080808080808080;
    u64 all =
        (eight_keys(keyboard) & ~u64(0xFF)) | (eight_keys(keyboard + 248) & ~(u64(0xFF) << 56));
    // Steps through codes 8 to 247; with the two edge words above, each of the 256 bytes is looked
    // at once.
    for (usize at = 8; at < 248; at += 8) all |= eight_keys(keyboard + at);
    return all & down_bits;
}

// A default `PadState` is neutral here, so callers start from an empty one and fold pads in. The
// axes are chosen separately: the result can hold x from one pad and y from another.
void merge_into(PadState& into, const PadState& from) {
    into.buttons |= from.buttons;
    into.thumb_x = wider(into.thumb_x, from.thumb_x);
    into.thumb_y = wider(into.thumb_y, from.thumb_y);
    into.left_trigger = larger(into.left_trigger, from.left_trigger);
    into.right_trigger = larger(into.right_trigger, from.right_trigger);
    into.present = into.present || from.present;
}

PadState read_xinput(XInputSlots& slots, u64 now) {
    PadState out;
    // Checked before any slot is asked, so the wait times stay untouched while the game is in the
    // background.
    if (!win32::game_window_is_foreground()) return out;
    win32::XInputGetState get_state = win32::xinput_get_state();
    if (!get_state) return out;
    for (u32 user = 0; user < win32::xinput_pads; ++user) {
        // A slot that answered "not connected" at tick time 5000 is skipped until 6000.
        if (now < slots.ask_at[user]) continue;
        win32::XInputState state = {};
        u32 answer = get_state(user, &state);
        // Any other failure is asked again next tick: it may be a connected pad's hiccup.
        if (answer == win32::xinput_not_connected) slots.ask_at[user] = now + empty_slot_wait_ms;
        // 0 is the Windows success code; on anything else `state` holds nothing to merge.
        if (answer != 0) continue;
        const win32::XInputGamepad& pad = state.gamepad;
        merge_into(out, PadState{pad.buttons, pad.thumb_lx, pad.thumb_ly, pad.left_trigger,
                                 pad.right_trigger, true});
    }
    return out;
}

PadState read_game_pads() {
    PadState out;
    if (!link::ok() || !link::game_table()) return out;
    u64 records = engine::fixed_address(game::records);
    u64 live_class = engine::fixed_address(game::record_class);
    // Without both addresses there is nothing to compare or read, so the result stays "not
    // present".
    if (!records || !live_class) return out;
    for (u32 i = 0; i < game::record_count; ++i) {
        u64 record = records + u64(i) * game::record_size;
        // A record counts only if its first eight bytes equal the live class address and its
        // connected byte is exactly 1. Both tests come before any of its input fields is read.
        if (load_at<u64>(record) != live_class || load_at<u8>(record + game::connected_at) != 1)
            continue;
        PadState pad;
        pad.present = true;
        u32 word = load_at<u32>(record + game::buttons_at);
        // Entry 0 of the table belongs to bit `first_button_bit` of the word, entry 1 to the next
        // one up; the entry's value is the XInput bit to set.
        for (u32 bit = 0; bit < sizeof(game::button_bits) / sizeof(game::button_bits[0]); ++bit)
            if (word & (1u << (bit + game::first_button_bit)))
                pad.buttons |= game::button_bits[bit];
        pad.thumb_x = stick_axis(load_at<float>(record + game::stick_x_at));
        // Negated to turn the record's vertical direction into XInput's, where up is positive: 0.5
        // in the record becomes -16383.
        pad.thumb_y = stick_axis(-load_at<float>(record + game::stick_y_at));
        merge_into(out, pad);
    }
    return out;
}

// Valid only once `keyboard_busy` is set; before that the flag is false and every source would
// join. The bus buttons are not part of the result, so the caller adds them.
PadState merged(const InputReading& reading) {
    PadState out = reading.xinput;
    if (reading.keyboard_busy) return out;
    if (reading.game_input.present) merge_into(out, reading.game_input);
    if (reading.game.present) merge_into(out, reading.game);
    return out;
}

void append_sources_line(String& out, const InputReading& reading) {
    out.append("pad sources: xinput/bus ");
    append_state(out, reading.xinput, "none");
    out.append(", gameinput ");
    append_state(out, reading.game_input, game_input_status_name(reading.game_input_status));
    out.append(", game pad ");
    append_state(out, reading.game, "none");
    out.append(reading.keyboard_busy ? ", keyboard busy" : ", keyboard idle");
}

bool merge_needs_whole_keyboard(const InputReading& reading) {
    return reading.game_input.present || reading.game.present;
}

// Changes no member but the XInput wait times; the comparison with the previous tick is left to
// `take_keyboard`.
InputReading PadReader::read_sources(u64 now) {
    InputReading reading;
    reading.xinput = read_xinput(xinput_slots_, now);
    reading.bus_buttons = bus_buttons(now);
    reading.game_input_status = read_game_input(reading.game_input);
    reading.game = read_game_pads();
    return reading;
}

// Call it once per tick. A second call with the same input would find every button already in
// `previous_buttons_` and leave `newly_pressed_` at 0.
void PadReader::take_keyboard(InputReading& reading, const u8 keyboard[256]) {
    // Must be set before `merged`, which reads it.
    reading.keyboard_busy = any_key_down(keyboard);
    PadState all = merged(reading);
    bool pad_active = active(all, reading.bus_buttons);
    // No key at all down (the usual case) means no key of the table either.
    bool key_down = reading.keyboard_busy && any_table_key_down(keyboard);
    // Only the start of activity switches the device, so a stick held over does not take it back
    // after a key press. When both start in the same tick the keyboard wins, as its test runs
    // last.
    if (pad_active && !was_active_) last_device_is_pad_ = true;
    if (key_down && !key_was_down_) last_device_is_pad_ = false;
    was_active_ = pad_active;
    key_was_down_ = key_down;
    u16 buttons = all.buttons | reading.bus_buttons;
    // Has to come before `previous_buttons_` is overwritten. With 0x1000 held and 0x1010 down now,
    // only 0x0010 is new.
    newly_pressed_ = buttons & ~previous_buttons_;
    previous_buttons_ = buttons;
}

} // namespace mirel::pad
