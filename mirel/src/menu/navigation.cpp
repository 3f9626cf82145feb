/*
 * Turns one input at a time into a change of the top page and at most one event, which the caller
 * delivers; no mod handler is called from here. The helpers build the event after changing the
 * page, so it tells of the new selection, search text or switch state. Moves, Left/Right and a
 * popped page report only where the page has `notify` set, while selecting, search edits and the
 * going of the last page report regardless. `build_view` is the reading side: it copies the rows
 * from `scroll` on and leaves the page as it was.
 */
#include "menu/navigation.h"

#include "sys/utf8.h"

namespace mirel::menu {
namespace {

constexpr u32 page_step = 10;

constexpr Str input_names[] = {"Up",     "Down", "PageUp", "PageDown", "Left", "Right",
                               "Select", "Back", "Erase",  "Clear",    "Char"};
// Names are looked up by enum value, so the count is checked against `Char`, which must stay the
// last kind. The order of the names is not checked.
static_assert(sizeof(input_names) / sizeof(input_names[0]) == usize(MenuInput::Kind::Char) + 1);

// On a page without rows `row_id` keeps its default.
MenuEvent event_of(MenuEvent::Kind kind, const Page& page) {
    MenuEvent event;
    event.kind = kind;
    event.page_id = page.id;
    event.row = page.selected;
    if (page.selected < page.rows.size()) event.row_id = page.rows[page.selected].id;
    return event;
}

Applied report(MenuEvent event) {
    return Applied{true, event};
}

// Scrolls before reporting, and reports even when the selection lands where it was, as Up does on
// a one-row page.
Applied moved(Page& page, u32 selected) {
    page.selected = selected;
    page.follow_selection();
    if (!page.notify) return {};
    return report(event_of(MenuEvent::Kind::Highlighted, page));
}

// Characters, not bytes: a mod's or a prompt's initial text may hold any UTF-8.
usize character_count(Str text) {
    usize count = 0;
    // UTF-8 continuation bytes look like 10xxxxxx, so counting the other bytes counts characters:
    // "é" is C3 A9 and counts once.
    for (char c : text)
        if ((u8(c) & 0xC0) != 0x80) ++count;
    return count;
}

// The byte length of `text` without its last character.
usize without_last_character(Str text) {
    usize end = text.size();
    // Steps back over continuation bytes to the lead byte. For "aé" (61 C3 A9) `end` goes from 3
    // to 2 to 1, which leaves "a"; an empty text gives 0.
    while (end > 0) {
        --end;
        if ((u8(text[end]) & 0xC0) != 0x80) break;
    }
    return end;
}

Applied search_changed(Page& page) {
    page.selected = 0;
    page.scroll = 0;
    MenuEvent event = event_of(MenuEvent::Kind::SearchChanged, page);
    event.text = page.search.view();
    return report(event);
}

// Only an empty page is caught here: the caller must have put `selected` on a row, as
// `MenuRecord::apply_waiting` does before each input.
Applied select(Page& page) {
    if (page.rows.empty()) return {};
    Row& row = page.rows[page.selected];
    if (row.kind == RowKind::SwitchOff || row.kind == RowKind::SwitchOn) {
        // Flipped before the event is built, so `state` is the new one: a switch that was off
        // reports true.
        row.kind = row.kind == RowKind::SwitchOff ? RowKind::SwitchOn : RowKind::SwitchOff;
        MenuEvent event = event_of(MenuEvent::Kind::Toggled, page);
        event.state = row.kind == RowKind::SwitchOn;
        return report(event);
    }
    return report(event_of(MenuEvent::Kind::Activated, page));
}

// The page's `notify` and `id` are read first because the pop takes the page away. The event names
// the page that went, not the one now on top.
Applied back(PageStack& pages) {
    bool notify = pages.top().notify;
    u32 id = pages.top().id;
    pages.pop();
    MenuEvent event;
    event.page_id = id;
    if (pages.empty()) {
        event.kind = MenuEvent::Kind::Closed;
        return report(event);
    }
    if (!notify) return {};
    event.kind = MenuEvent::Kind::Popped;
    return report(event);
}

} // namespace

Str input_name(MenuInput::Kind kind) {
    return input_names[usize(kind)];
}

Applied apply_input(PageStack& pages, const MenuInput& input) {
    Page& page = pages.top();
    u32 count = u32(page.rows.size());
    using Kind = MenuInput::Kind;
    switch (input.kind) {
    case Kind::Up:
        if (count == 0) return {};
        // Adding `count` before taking 1 keeps the unsigned sum from wrapping: from row 0 of 5, (0
        // + 5 - 1) % 5 is 4, the last row.
        return moved(page, (page.selected + count - 1) % count);
    case Kind::Down:
        if (count == 0) return {};
        return moved(page, (page.selected + 1) % count);
    case Kind::PageUp:
        // Paging stops at the ends instead of going round: row 23 goes to 13, row 7 to 0.
        return moved(page, page.selected > page_step ? page.selected - page_step : 0);
    case Kind::PageDown:
        if (count == 0) return {};
        // From row 5 of 12, 15 is past the end, so the last row, 11, is taken. With no rows `count
        // - 1` would wrap, hence the return above.
        return moved(page,
                     page.selected + page_step < count ? page.selected + page_step : count - 1);
    case Kind::Left:
    case Kind::Right: {
        if (!page.notify) return {};
        MenuEvent event = event_of(MenuEvent::Kind::Adjusted, page);
        event.right = input.kind == Kind::Right;
        return report(event);
    }
    case Kind::Select:
        return select(page);
    case Kind::Back:
        return back(pages);
    case Kind::Char:
        if (!page.has_search) return {};
        // An initial text may already be longer than the limit: it isn't cut, but takes no more
        // characters until enough are erased.
        if (character_count(page.search.view()) >= search_limit) return {};
        if (input.character == ' ' && page.search.empty()) return {};
        page.search.push(input.character);
        return search_changed(page);
    case Kind::Erase:
        if (!page.has_search || page.search.empty()) return {};
        page.search.truncate(without_last_character(page.search.view()));
        return search_changed(page);
    case Kind::Clear:
        if (!page.has_search || page.search.empty()) return {};
        page.search.clear();
        return search_changed(page);
    }
    return {};
}

void build_view(const Page& page, MenuView& out) {
    out.title.clear();
    out.title.append(page.title.view());
    // Rows are refilled in place, so that an open menu's tick keeps their room.
    u32 count = u32(page.rows.size());
    usize shown = 0;
    for (u32 i = page.scroll; i < count && shown < visible_rows; ++i, ++shown) {
        const Row& row = page.rows[i];
        if (shown == out.rows.size()) out.rows.push(ViewRow{});
        ViewRow& view_row = out.rows[shown];
        view_row.label.clear();
        view_row.label.append(row.label.view());
        view_row.value.clear();
        view_row.value.append(row.value.view());
        view_row.kind = row.kind;
    }
    // Drops rows left from an earlier, longer view.
    out.rows.truncate(shown);
    out.help.clear();
    out.has_search = page.has_search;
    out.search.clear();
    if (page.has_search) out.search.append(page.search.view());
    if (count == 0) {
        out.selected = -1;
        out.position = 0;
        out.row_count = 0;
        return;
    }
    // The record keeps the selection on a row; a page a handler left otherwise still draws.
    u32 selected = page.selected < count ? page.selected : count - 1;
    // The view counts from the window's first row, the position from 1 over the whole page: with
    // `scroll` 12 and row 14 selected, `selected` is 2 and `position` 15. A selection above the
    // window gives -1, so no row is marked.
    out.selected = selected >= page.scroll ? i32(selected - page.scroll) : -1;
    out.help.append(page.rows[selected].help.view());
    out.position = selected + 1;
    out.row_count = count;
}

} // namespace mirel::menu
