// The controllers as one reading per tick: XInput (with the buttons another mod publishes on
// the bus), GameInput and the game's own controller records, each kept apart, then merged for
// the menus. Also which kind of device the player used last.
#pragma once

#include "pad/pad_state.h"
#include "sys/string.h"
#include "win32/xinput.h"

#include <cstdint>

namespace mirel::pad {

Str game_input_status_name(GameInputStatus status);

struct InputReading {
    PadState xinput;
    u16 bus_buttons = 0; // 0 when the bus carries nothing fresh
    PadState game_input;
    GameInputStatus game_input_status = GameInputStatus::Untried;
    PadState game;
    bool keyboard_busy = false; // any virtual key from 1 to 254 down
};

// Buttons OR-ed, each stick axis by the larger magnitude, each trigger by the larger value;
// present when either is.
void merge_into(PadState& into, const PadState& from);

// When each XInput slot is asked next. XInput answers for an empty slot far more slowly than
// for a connected pad, and every mod in the game asks, so a slot that said "not connected"
// waits `empty_slot_wait_ms` of tick time; a pad plugged in there works within that.
struct XInputSlots {
    u64 ask_at[win32::xinput_pads] = {};
};
inline constexpr u64 empty_slot_wait_ms = 1000;

// The pads XInput reports, asking the slots that are due; nothing while another program's
// window is in front.
PadState read_xinput(XInputSlots& slots, u64 now);
// The game's controller records that are in use; nothing without an accepted game table or
// on another build.
PadState read_game_pads();

// One state for the menus: XInput, plus the other sources only while no key is down, so that
// a controller XInput can't see does not move a menu the keyboard is driving.
PadState merged(const InputReading& reading);

// "pad sources: xinput/bus 0x1000, gameinput untried, game pad none, keyboard idle"
void append_sources_line(String& out, const InputReading& reading);

// Whether `reading` needs the whole keyboard: a source besides XInput delivered, and it joins
// the merge only while no key at all is down. Otherwise the key table's keys are enough.
bool merge_needs_whole_keyboard(const InputReading& reading);

// Any virtual key from 1 to 254 down in the snapshot.
bool any_key_down(const u8 keyboard[256]);

// Per runtime: what the previous tick saw, and the device used last.
class PadReader {
  public:
    // Every source as it stands now; the keyboard is not looked at yet.
    InputReading read_sources(u64 now);
    // Completes `reading` with this tick's keyboard snapshot (whole where
    // `merge_needs_whole_keyboard` says so, else at least the key table's keys): whether a key
    // is down, the device used last and the newly pressed buttons.
    void take_keyboard(InputReading& reading, const u8 keyboard[256]);
    // Buttons down now that were up at the previous read.
    u16 newly_pressed() const { return newly_pressed_; }
    bool last_device_is_pad() const { return last_device_is_pad_; }

  private:
    XInputSlots xinput_slots_;
    u16 previous_buttons_ = 0;
    u16 newly_pressed_ = 0;
    bool was_active_ = false;
    bool key_was_down_ = false;
    bool last_device_is_pad_ = false;
};

// Thresholds for calling the controller in use: a trigger above this, a stick beyond that.
inline constexpr u8 trigger_active_above = 40;
inline constexpr std::int16_t stick_active_beyond = 12000;

} // namespace mirel::pad
