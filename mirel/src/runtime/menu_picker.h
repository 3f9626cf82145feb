// The picker: a menu of this mod listing every mod's first menu on the bus, one row each in
// the bus's order, through which a player reaches any of them from one place (the controller
// chord, or a hotkey several mods share). This mod's own menu opens on the next tick; another
// mod's is asked for through its entry function.
#pragma once

#include "bus/listing.h"
#include "mirel/mod.h"

namespace mirel {

class MenuPicker final : public MenuSource {
  public:
    static constexpr u32 page_id = 0x5049434B;

    // `open_own_menu` is set when the player picks this mod's own menu.
    explicit MenuPicker(bool& open_own_menu) : open_own_menu_(open_own_menu) {}

    // The rows of the next opening: the live menu exports of `listing`, in table order.
    void take_rows(const bus::Listing& listing, u32 own_slot);

    Result<Page> build_root_page(ModContext& context) override;
    Status handle_event(ModContext& context, PageStack& pages, const MenuEvent& event) override;

  private:
    struct Entry {
        u32 owner_slot;
        String owner;  // bus name, e.g. "mirel-durvik"
        String action; // the name that opens its menu
        String title;  // the export's value, the mod's title
        bool own;
    };
    Vec<Entry> entries_;
    bool& open_own_menu_;
};

// The live mods that publish a menu export, counted once each.
usize mods_with_menus(const bus::Listing& listing);

} // namespace mirel
