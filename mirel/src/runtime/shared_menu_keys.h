// One hotkey for the first menus of several mods. Every mod's first menu opens on F10 unless
// bound otherwise, so with two mods one press would open two menus over each other. Each mod
// publishes its first menu's hotkeys on the bus; the owner of the first such export (the hotkey
// host) shows the picker for a hotkey others share, and the others leave that press to it. A
// press is left only to a live host that publishes the same hotkey, so none is ever lost.
#pragma once

#include "bus/listing.h"
#include "mirel/hotkey.h"
#include "sys/string.h"

namespace mirel {

class SharedMenuKeys {
  public:
    enum class Press : u8 { own_menu, leave, picker };

    // The first menu's hotkeys (empty for a mod without menus).
    void set_own(const Vec<Hotkey>& hotkeys);
    // What this mod publishes: "F10, Ctrl+M"; empty without hotkeys.
    String export_value() const;

    // After each listing of the bus: who shares which hotkey and who hosts them; a hotkey that
    // becomes shared, or stops being so, is logged. Other copies of this mod (`own_name`) don't
    // count.
    void update(const bus::Listing& listing, u32 own_slot, Str own_name);
    bool any_shared() const { return any_shared_; }
    // What a press of this mod's hotkey `hotkey` does.
    Press press(const Hotkey& hotkey) const;

  private:
    struct OwnKey {
        Hotkey hotkey;
        Press press = Press::own_menu;
        // The line last logged about it; empty while it is this mod's alone.
        String line;
    };
    Vec<OwnKey> keys_;
    bool any_shared_ = false;
};

} // namespace mirel
