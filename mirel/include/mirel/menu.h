// What a mod builds its menus from: rows, pages, the page stack, the events the runtime
// reports and the source a mod implements for each menu. The runtime owns navigation; the mod
// supplies pages and reacts to events.
#pragma once

#include "mirel/menu_row.h"
#include "mirel/result.h"
#include "mirel/string.h"
#include "mirel/vec.h"

namespace mirel {

struct Row {
    String label;
    // Shown beside the label, e.g. a percentage or "ON".
    String value;
    // Shown for the selected row only.
    String help;
    RowKind kind = RowKind::Button;
    // Chosen by the mod; reported back as `MenuEvent::row_id` in every event about this row,
    // so that a filtered or sorted list finds its item without a map from positions.
    u64 id = 0;

    // A row with an empty value and help, and id 0. The setters chain on the new row as on a
    // named one: `rows.push(Row::make("Speed", RowKind::Button).set_value("fast").set_id(7))`.
    static Row make(Str label, RowKind kind);
    Row& set_value(Str text) &;
    Row&& set_value(Str text) && { return std::move(set_value(text)); }
    Row& set_help(Str text) &;
    Row&& set_help(Str text) && { return std::move(set_help(text)); }
    Row& set_id(u64 new_id) & {
        id = new_id;
        return *this;
    }
    Row&& set_id(u64 new_id) && { return std::move(set_id(new_id)); }
};

struct Page {
    String title;
    Vec<Row> rows;
    // Without a search field typed characters are ignored; with one (possibly empty) the page
    // shows it and every change is reported as `SearchChanged`.
    bool has_search = false;
    String search;
    u32 selected = 0;
    // The first of the (at most ten) visible rows.
    u32 scroll = 0;
    // Chosen by the mod; reported back in every event about this page.
    u32 id = 0;
    // Also report selection moves, Left/Right and Back on this page.
    bool notify = false;

    // No search, selection 0, scroll 0, id 0, notify off.
    static Page make(Str title, Vec<Row> rows);
    // The new rows take the old ones' place; the selection stays where it was as far as the
    // new rows reach, and the scroll follows it.
    void replace_rows(Vec<Row> new_rows);
    // Brings the scroll to the selection and keeps it within the rows.
    void follow_selection();
};

// The open menu's pages, the root first. Handlers may push, pop and change pages.
class PageStack {
  public:
    bool empty() const { return pages_.empty(); }
    usize size() const { return pages_.size(); }
    Page& top() { return pages_.back(); }
    const Page& top() const { return pages_.back(); }
    Page& at(usize i) { return pages_[i]; }
    void push(Page page) { pages_.push(std::move(page)); }
    void pop() { pages_.pop(); }
    void clear() { pages_.clear(); }
    // Makes `root` the only page.
    void reset_to(Page root) {
        pages_.clear();
        pages_.push(std::move(root));
    }

  private:
    Vec<Page> pages_;
};

struct MenuEvent {
    enum class Kind : u8 {
        SearchChanged, // `text` holds the new search text
        Activated,     // Select on a button or submenu row
        Toggled,       // Select on a switch row, already flipped; `state` is the new one
        Highlighted,   // the selection moved, on a `notify` page
        Adjusted,      // Left (`right` false) or Right on a `notify` page
        Popped,        // Back popped a `notify` page and pages remain
        Closed,        // the last page went, or the menu's hotkey closed it
        // A prompt asked from this menu's handler is answered (its answer handler has run)
        // and the menu's pages show again: the place to show what the answer changed.
        BackFromPrompt,
    };
    Kind kind = Kind::Closed;
    u32 page_id = 0;
    // The selected row's position and its `Row::id` (0 when the page has no rows, and for
    // `Popped` and `Closed`).
    u32 row = 0;
    u64 row_id = 0;
    bool state = false;
    bool right = false;
    Str text;
};

class ModContext;

// What a mod implements for each of its menus.
class MenuSource {
  public:
    virtual ~MenuSource() = default;
    virtual Result<Page> build_root_page(ModContext& context) = 0;
    virtual Status handle_event(ModContext& context, PageStack& pages, const MenuEvent& event) = 0;
    virtual void on_closed(ModContext&) {}
    virtual void while_open(ModContext&) {}
};

} // namespace mirel
