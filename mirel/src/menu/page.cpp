/*
 * Builds rows and pages from a mod's texts, and keeps a page's selection and scroll within its
 * rows.
 */
#include "menu/view.h"
#include "mirel/menu.h"

namespace mirel {

Row Row::make(Str label, RowKind kind) {
    Row row;
    row.label = String(label);
    row.kind = kind;
    return row;
}

Row& Row::set_value(Str text) & {
    value = String(text);
    return *this;
}

Row& Row::set_help(Str text) & {
    help = String(text);
    return *this;
}

Page Page::make(Str title, Vec<Row> rows) {
    Page page;
    page.title = String(title);
    page.rows = std::move(rows);
    return page;
}

// The selection keeps its index, not its row: with 8 selected and only 3 new rows, it becomes 2.
void Page::replace_rows(Vec<Row> new_rows) {
    rows = std::move(new_rows);
    u32 count = u32(rows.size());
    if (selected >= count) selected = count == 0 ? 0 : count - 1;
    follow_selection();
}

void Page::follow_selection() {
    constexpr u32 window = u32(menu::visible_rows);
    u32 count = u32(rows.size());
    if (selected < scroll) scroll = selected;
    if (selected >= scroll + window) scroll = selected - (window - 1);
    // A list that got shorter would otherwise leave the window hanging past its end; one that fits
    // the window has scroll 0.
    u32 last_scroll = count > window ? count - window : 0;
    if (scroll > last_scroll) scroll = last_scroll;
}

} // namespace mirel
