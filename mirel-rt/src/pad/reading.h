// The controllers as one reading per tick: XInput (with the buttons another mod publishes on
// the bus), GameInput and the game's own controller records, each kept apart, then merged for
// the menus. Also which kind of device the player used last.
#pragma once

#include "sys/string.h"

#include <cstdint>

namespace mirel::pad {

struct PadState {
    u16 buttons = 0; // XInput button bits
    std::int16_t thumb_x = 0;
    std::int16_t thumb_y = 0;
    u8 left_trigger = 0;
    u8 right_trigger = 0;
    bool present = false; // the source delivered a reading this tick
};

enum class GameInputStatus : u8 { Untried, NoCreate, CreateFailed, NoReading, Reading };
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

// The pads XInput reports; nothing while another program's window is in front.
PadState read_xinput();
// The game's controller records that are in use; nothing without an accepted game table or
// on another build.
PadState read_game_pads();

// One state for the menus: XInput, plus the other sources only while no key is down, so that
// a controller XInput can't see does not move a menu the keyboard is driving.
PadState merged(const InputReading& reading);

// "pad sources: xinput/bus 0x1000, gameinput untried, game pad none, keyboard idle"
void append_sources_line(String& out, const InputReading& reading);

// Per runtime: what the previous tick saw, and the device used last.
class PadReader {
  public:
    // Reads every source; `keyboard` is this tick's snapshot.
    InputReading read(const u8 keyboard[256], u64 now);
    // Buttons down now that were up at the previous read.
    u16 newly_pressed() const { return newly_pressed_; }
    bool last_device_is_pad() const { return last_device_is_pad_; }

  private:
    void track(const InputReading& reading, const u8 keyboard[256]);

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
