// What the open menu shows this tick: the visible window of its top page. The menu model
// builds it, the renderer compares it with the last one sent and hands it to the movie.
#pragma once

#include "mirel/menu_row.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::menu {

inline constexpr usize visible_rows = 10;

struct ViewRow {
    String label;
    String value;
    RowKind kind = RowKind::Button;
};

struct MenuView {
    String title;
    // At most `visible_rows`, starting at the page's scroll position.
    Vec<ViewRow> rows;
    // The selected row's index within `rows`; -1 when the page has no rows.
    i32 selected = -1;
    // The selected row's help text.
    String help;
    bool has_search = false;
    String search;
    // The field is a text prompt's, not a search: drawn as a text box without a label.
    bool text_field = false;
    // The selected row's 1-based number and the page's row count; 0 and 0 for an empty page.
    u32 position = 0;
    u32 row_count = 0;
};

inline bool same_row(const ViewRow& a, const ViewRow& b) {
    return a.kind == b.kind && a.label.view() == b.label.view() && a.value.view() == b.value.view();
}

// Field by field: an update that would draw the same thing is not sent again.
inline bool same_view(const MenuView& a, const MenuView& b) {
    if (a.title.view() != b.title.view() || a.selected != b.selected ||
        a.help.view() != b.help.view() || a.has_search != b.has_search ||
        a.text_field != b.text_field || a.search.view() != b.search.view() ||
        a.position != b.position || a.row_count != b.row_count || a.rows.size() != b.rows.size())
        return false;
    for (usize i = 0; i < a.rows.size(); ++i)
        if (!same_row(a.rows[i], b.rows[i])) return false;
    return true;
}

} // namespace mirel::menu
