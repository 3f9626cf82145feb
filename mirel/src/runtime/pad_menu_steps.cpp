// The runtime's side of the controller menu chord, the picker and menu hotkeys several mods
// share: kept apart from the tick, which only calls in.
#include "runtime/runtime.h"

#include "keys/names.h"

namespace mirel {

// The picker's pick of this mod's own menu, left for this tick.
void Runtime::open_requested_menu(u64 now) {
    if (!first_menu_requested_) return;
    first_menu_requested_ = false;
    ModContext context(*this, now);
    open_first_menu(context);
}

void Runtime::open_first_menu(ModContext& context) {
    if (!first_menu_index_ || menus_.open_record()) return;
    read_whole_keyboard();
    menus_.toggle(first_menu_index_.value(), context, menu_devices(), input_.pads);
}

// Input phase: a press of the first menu's hotkey that another mod's menu shares is left to
// the hotkey host, which shows the picker instead. An open menu of this mod still closes on
// its own hotkey.
void Runtime::leave_shared_menu_key() {
    if (!menu_keys_.any_shared() || fired_.empty()) return;
    u32 action = first_menu_index_.value();
    if (!fired_.contains(action)) return;
    SharedMenuKeys::Press press = SharedMenuKeys::Press::own_menu;
    for (const Hotkey& hotkey : actions_.bindings(action))
        if (keys::hotkey_down(hotkey, input_.keyboard)) {
            press = menu_keys_.press(hotkey);
            break;
        }
    if (press == SharedMenuKeys::Press::own_menu) return;
    Optional<usize> open = menus_.open_record();
    bool picker_open = open && picker_record_ && open.value() == picker_record_.value();
    if (open && !picker_open) return;
    fired_.erase_if([action](u32 index) { return index == action; });
    if (press == SharedMenuKeys::Press::picker || picker_open) picker_key_pressed_ = true;
}

void Runtime::run_pad_menu(u64 now) {
    // A mod without menus has nothing the chord or a menu hotkey could open or close.
    if (!first_menu_index_) return;
    if (bus_.take_election()) {
        chord_.choose(bus_.listing(), bus_.pad_host_menu(), bus_.slot(), bus_.moved_menu_first());
        menu_keys_.update(bus_.listing(), bus_.slot(), bus_.bus_name());
    }
    if (picker_key_pressed_) {
        picker_key_pressed_ = false;
        ModContext context(*this, now);
        if (picker_record_ && menus_.open_record() == picker_record_)
            menus_.close(picker_record_.value(), context);
        else if (now >= bus_.controls_held_until()) // no other mod's menu on screen
            show_picker(context, "keys");
    }
    if (!settings_.pad_menu || !chord_.has_host()) return;
    // The host's own forwarded buttons come back from the bus a tick late: it reads its pads.
    u16 buttons = input_.pad.buttons;
    if (!chord_.hosts()) buttons = u16(buttons | input_.pads.bus_buttons);
    if (chord_.idle(buttons)) {
        chord_.note_menu_up(now < bus_.controls_held_until());
    } else {
        PadChordReader::Tick tick = chord_.read(buttons, now, bus_.controls_held_until());
        if (tick.holds) {
            // The input phase of this tick didn't know yet.
            if (tick.pressed) controls_.hold();
            hold_controls_until(now + PadChordReader::controls_hold_ms);
        }
        if (tick.fired) answer_chord(now);
    }
    if (forwarding_pad_ || (chord_.hosts() && chord_.every_mod_hosts_pads() && bus_.attached()))
        forward_pad_buttons(now);
}

void Runtime::answer_chord(u64 now) {
    hold_controls_until(now + PadChordReader::controls_hold_ms);
    ModContext context(*this, now);
    String chord = pad::display_chord(chord_.chord());
    Optional<usize> open = menus_.open_record();
    if (open && !menus_.prompt_pending()) {
        log::write("pad menu: closed with {}", chord);
        menus_.close(open.value(), context);
        return;
    }
    if (chord_.menu_was_up()) return; // some mod's menu is on screen: the chord closes it there
    if (!bus_.attached()) {
        if (!first_menu_index_) return;
        log::write("pad menu: opened with {}", chord);
        open_first_menu(context);
        return;
    }
    Optional<usize> host = bus_.list_pad_host_menu(now);
    if (!host) {
        open_first_menu(context);
        return;
    }
    if (bus_.listing().exports()[host.value()].owner_slot != bus_.slot()) return; // it answers
    show_picker(context, "pad menu");
}

void Runtime::show_picker(ModContext& context, Str area) {
    usize mods = mods_with_menus(bus_.listing());
    String chord = pad::display_chord(chord_.chord());
    if (mods <= 1) {
        if (area == "pad menu") log::write("pad menu: opened with {}", chord);
        open_first_menu(context);
        return;
    }
    if (!picker_record_) {
        picker_ = sys::create<MenuPicker>(first_menu_requested_);
        picker_record_ = menus_.add_unbound(Box<MenuSource>(picker_));
    }
    picker_->take_rows(bus_.listing(), bus_.slot());
    log::write("{}: picker with {} mod menus", area, mods);
    read_whole_keyboard();
    menus_.open(picker_record_.value(), context, menu_devices(), input_.pads);
}

// While every mod knows forwarding and some menu holds the controls, the other mods' menus
// steer with the host's buttons; when that ends one empty mask says so.
void Runtime::forward_pad_buttons(u64 now) {
    bool forward =
        chord_.hosts() && chord_.every_mod_hosts_pads() && now < bus_.controls_held_until();
    if (forward) {
        bus_.forward_buttons(now, input_.pad.buttons);
        forwarding_pad_ = true;
    } else if (forwarding_pad_) {
        bus_.forward_buttons(now, 0);
        forwarding_pad_ = false;
    }
}

} // namespace mirel
