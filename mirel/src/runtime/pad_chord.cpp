/*
 * Settles which controller chord and hold time this mod waits for, then turns each tick's button
 * mask into a press and, after the hold time, one firing. A bus listing, or the mod's own settings
 * when it is alone, decides the chord in force, and the per-tick reader tests masks against it.
 * After construction a new chord is stored in one place, which also passes it to the menu code, so
 * both work with the same buttons.
 */
#include "runtime/pad_chord.h"

#include "bus/attachment.h"
#include "bus/election.h"
#include "log/log.h"
#include "menu/chord_buttons.h"
#include "win32/clock.h"

namespace mirel {
namespace {

constexpr Str no_host_name = "no mod";

// Digits only: empty text, a sign or a space is refused and `out` stays untouched. "7000" gives
// 5000.
bool parse_hold(Str text, u64& out) {
    if (text.empty()) return false;
    u64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + u64(c - '0');
        // Limited, not refused; the cap also keeps the sum from overflowing.
        if (value > PadChordReader::hold_limit_ms) value = PadChordReader::hold_limit_ms;
    }
    out = value;
    return true;
}

} // namespace

PadChordReader::PadChordReader(PadChord chord, u64 hold_ms)
    : own_chord_(chord), own_hold_ms_(hold_ms), chord_(chord), hold_ms_(hold_ms) {
    menu::set_chord_buttons(chord);
}

Optional<PadChordReader::Published> PadChordReader::parse_published(Str value) {
    usize semicolon = value.find(';');
    if (semicolon == Str::npos) return {};
    // The split is at the first semicolon, so a second one lands in the hold text and makes the
    // whole value unreadable.
    Result<PadChord, ChordError> chord = pad::parse_chord(value.first(semicolon));
    u64 hold = 0;
    if (!chord || !parse_hold(value.drop(semicolon + 1), hold)) return {};
    return Published{chord.value(), hold};
}

void PadChordReader::set(PadChord chord, u64 hold_ms) {
    chord_ = chord;
    hold_ms_ = hold_ms;
    menu::set_chord_buttons(chord);
}

void PadChordReader::choose(const bus::Listing& listing, Optional<usize> host_menu, u32 own_slot,
                            bool moved_first) {
    const Vec<bus::ExportView>& exports = listing.exports();
    bool hosting_slots[bus::slot_count] = {};
    for (const bus::ExportView& e : exports)
        if (e.alive && e.kind == bus::pad_kind && e.name == bus::pad_host_export)
            hosting_slots[e.owner_slot] = true;
    // Exports and mods are separate lists joined by slot; one live mod whose slot has no live
    // `pad_host` export turns this false.
    every_mod_hosts_pads_ = true;
    for (const bus::ModView& m : listing.mods())
        if (m.alive && !hosting_slots[m.slot]) every_mod_hosts_pads_ = false;

    PadChord chord = own_chord_;
    u64 hold = own_hold_ms_;
    Str host_name = no_host_name;
    bool hosts = false;
    if (host_menu) {
        const bus::ExportView& menu = exports[host_menu.value()];
        host_name = menu.owner;
        hosts = menu.owner_slot == own_slot;
        // The fallback is set before the search, so a host with a missing or unreadable
        // `pad_chord` never leaves this mod's own chord in force.
        chord = fallback_chord;
        hold = fallback_hold_ms;
        for (const bus::ExportView& e : exports) {
            if (!e.alive || e.owner_slot != menu.owner_slot || e.kind != bus::pad_kind ||
                e.name != bus::pad_chord_export)
                continue;
            if (Optional<Published> published = parse_published(e.value)) {
                chord = published.value().chord;
                hold = published.value().hold_ms;
            }
            // The host's first live `pad_chord` decides, even when it could not be parsed.
            break;
        }
    }
    // Compared before the fields below are overwritten. Gaining a host counts as a change even if
    // the chord stays the same.
    bool changed = !has_host_ ? host_menu.has_value()
                              : chord != chord_ || hold != hold_ms_ || host_name_ != host_name;
    if (!host_menu && has_host_) changed = true;
    has_host_ = host_menu.has_value();
    hosts_ = hosts;
    host_name_ = String(host_name);
    set(chord, hold);
    if (changed || moved_first) log_change(moved_first);
}

void PadChordReader::host_alone(Str own_name, bool has_menu) {
    has_host_ = has_menu;
    hosts_ = has_menu;
    every_mod_hosts_pads_ = true;
    host_name_ = String(own_name);
    set(own_chord_, own_hold_ms_);
}

void PadChordReader::log_change(bool moved_first) const {
    String chord = pad::display_chord(chord_);
    if (moved_first)
        log::write("pad menu: this mod hosts the chord, {} held {} ms (its menu moved first on "
                   "the bus for older mods)",
                   chord, hold_ms_);
    else
        log::write("pad menu: {} held {} ms, hosted by {}", chord, hold_ms_,
                   has_host_ ? host_name_.view() : no_host_name);
}

PadChordReader::Tick PadChordReader::read(u16 buttons, u64 now, u64 controls_held_until) {
    Tick tick;
    // Extra buttons don't matter: for chord 0x00C0, a mask of 0x10C0 is down and 0x0040 is not. A
    // zero chord would match every mask, so it is ruled out first.
    bool down = chord_ != 0 && (buttons & chord_) == chord_;
    if (!down) {
        // Last seen down at 1000, a press survives a lift read at 1119 and ends at 1120.
        if (chord_down_ && clock::elapsed(now, last_seen_down_) >= release_gap_ms) {
            chord_down_ = false;
            fired_ = false;
        }
        if (!chord_down_) menu_was_up_ = now < controls_held_until;
        return tick;
    }
    tick.down = true;
    tick.holds = chord_ != fallback_chord;
    // A chord that comes back within the gap skips this, so `down_since_` stays and the hold time
    // keeps counting across the lift.
    if (!chord_down_) {
        chord_down_ = true;
        down_since_ = now;
        tick.pressed = true;
        if (tick.holds)
            log::write("pad menu: {} down, game controls held back", pad::display_chord(chord_));
    }
    last_seen_down_ = now;
    // Down since 1000 with a 600 ms hold, this fires on the first tick at 1600 or later in which
    // the chord is down; `fired_` then blocks it until the press ends.
    if (!fired_ && clock::elapsed(now, down_since_) >= hold_ms_) {
        fired_ = true;
        tick.fired = true;
        log::write("pad menu: {} held {} ms", pad::display_chord(chord_), hold_ms_);
    }
    return tick;
}

} // namespace mirel
