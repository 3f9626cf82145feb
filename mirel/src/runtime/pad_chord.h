// The controller menu chord: which chord is in force (the one the hosting mod publishes, so
// that every mod on the bus waits for the same buttons and time), and reading it tick by tick.
// A press fires once when held for the hold time; a lift shorter than 120 ms is still the same
// press.
#pragma once

#include "bus/listing.h"
#include "mirel/abi.h"
#include "pad/names.h"
#include "sys/optional.h"
#include "sys/string.h"

namespace mirel {

class PadChordReader {
  public:
    // What a host without a usable `pad_chord` stands for: L3 + R3, which every mod knows.
    static constexpr PadChord fallback_chord = 0x00C0;
    static constexpr u64 fallback_hold_ms = 600;
    static constexpr u64 hold_limit_ms = 5000;
    // The game's controls stay held this long after each tick the chord is seen down.
    static constexpr u64 controls_hold_ms = 350;
    // A lift at least this long ends a press.
    static constexpr u64 release_gap_ms = 120;

    // This mod's own chord and hold time, in force while no host is known.
    PadChordReader(PadChord chord, u64 hold_ms);

    // After a listing of the bus: the host is the owner of `host_menu` (a menu export's place
    // in `listing`; empty: no host), and its `pad_chord` the chord in force. A change is logged;
    // `moved_first` (this mod hosts and has just moved its menu export first) is logged as such.
    void choose(const bus::Listing& listing, Optional<usize> host_menu, u32 own_slot,
                bool moved_first);
    // Without a bus, this mod is the host whenever it has a menu, with its own chord.
    void host_alone(Str own_name, bool has_menu);

    bool has_host() const { return has_host_; }
    bool hosts() const { return hosts_; }
    // Every live mod publishes `pad_host`: each knows forwarded buttons come from the host.
    bool every_mod_hosts_pads() const { return every_mod_hosts_pads_; }
    PadChord chord() const { return chord_; }
    u64 hold_ms() const { return hold_ms_; }

    struct Tick {
        bool down = false;    // every button of the chord is down
        bool pressed = false; // ... and was not at the previous tick of this press
        bool holds = false;   // the game's controls stay held (not for L3 + R3)
        bool fired = false;   // held for the hold time: acts now, once per press
    };
    // One tick's merged buttons. `controls_held_until` is the bus's time: while the chord is
    // up it tells whether some mod's menu is on screen; while down, the chord's own holding
    // raises it, so the value from before the press is what `menu_was_up` answers.
    Tick read(u16 buttons, u64 now, u64 controls_held_until);
    bool menu_was_up() const { return menu_was_up_; }
    // Most ticks: the chord is up and no press is going on, so `read` would only note whether
    // a menu is on screen, which `note_menu_up` does without the rest.
    bool idle(u16 buttons) const { return !chord_down_ && (buttons & chord_) != chord_; }
    void note_menu_up(bool up) { menu_was_up_ = up; }

    // "View + DPadDown;600": the chord, a semicolon, the hold time; empty when it can't be read.
    struct Published {
        PadChord chord;
        u64 hold_ms;
    };
    static Optional<Published> parse_published(Str value);

  private:
    void set(PadChord chord, u64 hold_ms);
    void log_change(bool moved_first) const;

    PadChord own_chord_;
    u64 own_hold_ms_;
    PadChord chord_;
    u64 hold_ms_;
    bool has_host_ = false;
    bool hosts_ = false;
    bool every_mod_hosts_pads_ = false;
    String host_name_;

    bool chord_down_ = false;
    bool fired_ = false;
    u64 down_since_ = 0;
    u64 last_seen_down_ = 0;
    bool menu_was_up_ = false;
};

} // namespace mirel
