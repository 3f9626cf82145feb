// The runtime's side of its menus, kept apart from the tick so that an idle tick, which only
// tests whether any of this has work, stays small.
#include "runtime/runtime.h"

namespace mirel {

void Runtime::read_keyboard_keys() {
    keys::read_keyboard_keys(input_.keyboard, actions_.watched_keys());
    keyboard_is_whole_ = false;
}

void Runtime::read_whole_keyboard() {
    keys::read_whole_keyboard(input_.keyboard);
    keyboard_is_whole_ = true;
    // A menu opening reports whether any key is down: any key, not only the table's.
    input_.pads.keyboard_busy = pad::any_key_down(input_.keyboard);
}

menu::Devices Runtime::menu_devices() const {
    menu::Devices devices;
    devices.keyboard = input_.keyboard;
    // The controller menu host forwards its own buttons: read back a tick late, they would
    // hide every release.
    u16 forwarded = chord_.hosts() ? 0 : input_.pads.bus_buttons;
    devices.pad_buttons = u16(input_.pad.buttons | forwarded);
    devices.thumb_x = input_.pad.thumb_x;
    devices.thumb_y = input_.pad.thumb_y;
    return devices;
}

void Runtime::collect_menu_input(u64 now) {
    if (!menus_.reads_whole_keyboard()) return;
    // Keys that steered a menu just closed are still down: the game must not see them.
    u64 until = now + menu::control_hold_ms;
    if (menus_.collect(menu_devices(), now)) hold_controls_until(until);
}

void Runtime::tick_menus(u64 now) {
    if (menus_.has_queued_prompts() && !keyboard_is_whole_) read_whole_keyboard();
    ModContext context(*this, now);
    menus_.tick(context, menu_devices());
}

// Each menu's view to its movie: an open menu's every tick (an unchanged view costs a
// comparison), a closed one's only while its movie still shows the last view. A menu whose
// movie the game couldn't load goes to the help-text box instead, where this build has one.
void Runtime::show_menus(u64 now) {
    for (usize i = 0; i < menus_.size(); ++i) {
        menu::MenuRecord& record = menus_.at(i);
        if (text_menus_.draws(i)) {
            show_menu_as_text(i, now);
            continue;
        }
        if (i >= menu_movies_.size()) {
            if (!record.is_open()) continue;
            while (menu_movies_.size() <= i)
                menu_movies_.push(Box<menu::MenuMovie>(
                    sys::create<menu::MenuMovie>(movies_, u16(menu_movies_.size()))));
        }
        menu::MenuMovie& movie = *menu_movies_[i];
        bool open = record.view(shown_view_);
        if (!open && !movie.showing()) continue;
        menu::MovieVerdict verdict = movie.update(open ? &shown_view_ : nullptr, now);
        if (verdict == menu::MovieVerdict::fine) continue;
        if (verdict == menu::MovieVerdict::not_loaded && menu::TextMenus::available()) {
            text_menus_.take_over(i);
            show_menu_as_text(i, now);
            continue;
        }
        record.mark_unable_to_show();
    }
}

void Runtime::show_menu_as_text(usize menu, u64 now) {
    menu::MenuRecord& record = menus_.at(menu);
    bool open = record.view(shown_view_);
    menu::ViewTextStyle style;
    style.prompt = record.showing_prompt();
    style.pad = pads_.last_device_is_pad();
    style.buttons = prompts_.label_style(now);
    text_menus_.update(menu, open ? &shown_view_ : nullptr, style, now);
}

// Unload: what a menu still shows is hidden before the movies go, and the help-text box
// emptied of a menu drawn there.
void Runtime::hide_menus(u64 now) {
    for (Box<menu::MenuMovie>& movie : menu_movies_)
        if (movie->showing()) (void)movie->update(nullptr, now);
    menu_movies_.clear();
    text_menus_.clear();
}

} // namespace mirel
