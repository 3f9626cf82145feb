/*
 * `take_rows` copies the menus out of a bus listing, `build_root_page` makes one row from each
 * entry, and `handle_event` uses the row number to find the entry again. Entries must therefore
 * not be refilled while a page built from them is open, or a row would open a different menu.
 */
#include "runtime/menu_picker.h"

#include "bus/attachment.h"
#include "i18n/translate.h"
#include "log/log.h"

namespace mirel {

usize mods_with_menus(const bus::Listing& listing) {
    // Marked by slot, so every `owner_slot` in the listing must be below `slot_count`.
    bool counted[bus::slot_count] = {};
    usize mods = 0;
    for (const bus::ExportView& e : listing.exports()) {
        if (!e.alive || e.kind != bus::menu_kind || counted[e.owner_slot]) continue;
        counted[e.owner_slot] = true;
        ++mods;
    }
    return mods;
}

void MenuPicker::take_rows(const bus::Listing& listing, u32 own_slot) {
    entries_.clear();
    for (const bus::ExportView& e : listing.exports()) {
        if (!e.alive || e.kind != bus::menu_kind) continue;
        // Copied into owned strings, because the listing is refilled while the picker may still be
        // open.
        entries_.push(Entry{e.owner_slot, String(e.owner), String(e.name), String(e.value),
                            e.owner_slot == own_slot});
    }
}

Result<Page> MenuPicker::build_root_page(ModContext&) {
    Vec<Row> rows;
    // The title names the menu; beside it the mod it belongs to, as the bus names it.
    for (const Entry& e : entries_)
        rows.push(Row::make(e.title.view(), RowKind::Submenu).set_value(e.owner.view()));
    Page page = Page::make(i18n::translate("pad.picker_title").view(), std::move(rows));
    page.id = page_id;
    return page;
}

Status MenuPicker::handle_event(ModContext& context, PageStack& pages, const MenuEvent& event) {
    if (event.kind != MenuEvent::Kind::Activated || event.row >= entries_.size()) return {};
    // The picker closes before the request is made, so it stays closed even when the other mod
    // refuses.
    pages.clear();
    const Entry& chosen = entries_[event.row];
    if (chosen.own) {
        open_own_menu_ = true;
        return {};
    }
    if (!context.bus().queue_action(chosen.owner.view(), chosen.action.view()))
        log::write("pad menu: {} didn't open its menu", chosen.owner);
    return {};
}

} // namespace mirel
