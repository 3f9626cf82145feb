// The runtime's side of its menus, kept apart from the tick so that an idle tick, which only
// tests whether any of this has work, stays small.
#include "runtime/runtime.h"

namespace mirel {

void Runtime::read_keyboard_for_menus() {
    if (menus_.reads_whole_keyboard()) {
        read_whole_keyboard();
        return;
    }
    // Just closed: what the whole read saw down must not stay down for a tick that reads none.
    read_whole_keyboard_last_ = false;
    if (actions_.has_bindings())
        keys::read_keyboard(input_.keyboard, &actions_.watched_keys());
    else
        __builtin_memset(input_.keyboard, 0, sizeof(input_.keyboard));
}

void Runtime::read_whole_keyboard() {
    keys::read_keyboard(input_.keyboard, nullptr);
    read_whole_keyboard_last_ = true;
}

menu::Devices Runtime::menu_devices() const {
    menu::Devices devices;
    devices.keyboard = input_.keyboard;
    devices.pad_buttons = u16(input_.pad.buttons | input_.pads.bus_buttons);
    devices.thumb_x = input_.pad.thumb_x;
    devices.thumb_y = input_.pad.thumb_y;
    return devices;
}

void Runtime::collect_menu_input(u64 now) {
    if (!menus_.reads_whole_keyboard()) return;
    // Keys that steered a menu just closed are still down: the game must not see them.
    u64 until = now + menu::control_hold_ms;
    if (menus_.collect(menu_devices(), now) && until > controls_held_until_)
        controls_held_until_ = until;
}

void Runtime::tick_menus(u64 now) {
    if (menus_.has_queued_prompts() && !read_whole_keyboard_last_) read_whole_keyboard();
    ModContext context(*this, now);
    menus_.tick(context, menu_devices());
}

} // namespace mirel
