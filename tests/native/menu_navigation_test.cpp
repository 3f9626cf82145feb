// What inputs do to the top page: wrapping and paging with the scroll following, empty pages,
// switches, Back, the search field's limits, and the events each reports; the rows a mod puts
// in place, and the window the renderer is handed.
#include "module_fixture.h"
#include "test_menu.h"

#include "menu/navigation.h"

#include <optional>
#include <string>

namespace mirel::testing {
namespace {

using Kind = menu::MenuInput::Kind;

menu::MenuInput in(Kind kind) {
    // The character is 0 because the kinds passed here are the ones that carry no text; Char
    // inputs come from typed() instead.
    return menu::MenuInput{kind, 0};
}
// One byte per input, so text with longer characters is put in place through PageSetup::search
// rather than typed.
menu::MenuInput typed(char c) {
    return menu::MenuInput{Kind::Char, c};
}

// Copies by length, so a comparison doesn't depend on a terminating zero.
std::string str(Str s) {
    return std::string(s.data(), s.size());
}

class MenuNavigationTest : public ::testing::Test {
  protected:
    // Runs before each test body, so the host services are in place by the time a test builds its
    // pages and rows.
    void SetUp() override { use_host_services(); }
};

// The cases fill this with designated initializers, which C++ requires in declaration order:
// moving a field here breaks the tables that name it.
struct PageSetup {
    int rows = 5;
    unsigned selected = 0;
    // Index of the first visible row. With ten rows shown, scroll 0 covers rows 0 to 9.
    unsigned scroll = 0;
    bool notify = false;
    // No value means a page without a search field; "" means a field that is there but empty. The
    // two are separate cases for Erase and Clear.
    std::optional<std::string> search;
    int pages = 1; // the top page is the last; pages below it are plain
};

// Builds a new stack on each call, so what one case does to its pages can't leak into the next.
PageStack stack_of(const PageSetup& setup) {
    PageStack pages;
    // Counts from 1 because the top page is pushed separately: pages = 1 adds nothing here, pages
    // = 2 adds one page below.
    for (int i = 1; i < setup.pages; ++i) pages.push(Page::make("below", numbered_rows(3)));
    Page top = Page::make("top", numbered_rows(setup.rows));
    // The 7 in expected events such as "Highlighted 7 4" is this id; pages below the top are given
    // none.
    top.id = 7;
    top.notify = setup.notify;
    top.selected = setup.selected;
    top.scroll = setup.scroll;
    // Asks whether the optional holds a value, not whether the text is empty, so "" still gives
    // the page a field.
    if (setup.search) {
        top.has_search = true;
        top.search = String(Str(setup.search->data(), setup.search->size()));
    }
    // Has to be the last push, since inputs go to the top page.
    pages.push(std::move(top));
    return pages;
}

TEST_F(MenuNavigationTest, InputsMoveTheSelectionAndReportOnNotifyPages) {
    struct Case {
        const char* what;
        PageSetup setup;
        menu::MenuInput input;
        unsigned selected, scroll;
        // Compared with the text of describe(): the event's kind, the page id, then the row,
        // direction or search text.
        std::string event; // "" for none
    };
    // The scroll moves only as far as the ten-row window needs. Down from row 9 reaches 10, so the
    // window starts at 10 - 9 = 1. PageDown moves ten rows and stops at the last: 20 + 10 is cut
    // to 24, and the scroll becomes 24 - 9 = 15. PageUp from 24 lands on 14, above a window
    // starting at 15, so the scroll follows to 14.
    const Case cases[] = {
        {"Up on the first row wraps", {.rows = 5}, in(Kind::Up), 4, 0, ""},
        {"Down on the last row wraps", {.rows = 5, .selected = 4}, in(Kind::Down), 0, 0, ""},
        {"Down past the window scrolls", {.rows = 25, .selected = 9}, in(Kind::Down), 10, 1, ""},
        {"Up to the last of 25 shows 15..24", {.rows = 25}, in(Kind::Up), 24, 15, ""},
        {"PageDown from row 20 of 25",
         {.rows = 25, .selected = 20, .scroll = 11},
         in(Kind::PageDown),
         24,
         15,
         ""},
        {"PageDown from row 3 of 25", {.rows = 25, .selected = 3}, in(Kind::PageDown), 13, 4, ""},
        {"PageUp stops at 0", {.rows = 25, .selected = 7}, in(Kind::PageUp), 0, 0, ""},
        {"PageUp from row 24",
         {.rows = 25, .selected = 24, .scroll = 15},
         in(Kind::PageUp),
         14,
         14,
         ""},
        {"empty page ignores Up", {.rows = 0}, in(Kind::Up), 0, 0, ""},
        {"empty page ignores Down", {.rows = 0, .notify = true}, in(Kind::Down), 0, 0, ""},
        {"empty page ignores PageDown", {.rows = 0, .notify = true}, in(Kind::PageDown), 0, 0, ""},
        {"empty page ignores Select", {.rows = 0}, in(Kind::Select), 0, 0, ""},
        {"empty page keeps 0 on PageUp", {.rows = 0}, in(Kind::PageUp), 0, 0, ""},
        {"notify page reports a move",
         {.rows = 5, .notify = true},
         in(Kind::Up),
         4,
         0,
         "Highlighted 7 4"},
        {"notify page reports PageUp",
         {.rows = 5, .selected = 2, .notify = true},
         in(Kind::PageUp),
         0,
         0,
         "Highlighted 7 0"},
        {"Left on a plain page is nothing", {.rows = 5}, in(Kind::Left), 0, 0, ""},
        {"Left on a notify page",
         {.rows = 5, .selected = 1, .notify = true},
         in(Kind::Left),
         1,
         0,
         "Adjusted 7 left"},
        {"Right on a notify page",
         {.rows = 5, .notify = true},
         in(Kind::Right),
         0,
         0,
         "Adjusted 7 right"},
        {"Select on a button", {.rows = 5, .selected = 3}, in(Kind::Select), 3, 0, "Activated 7 3"},
        {"typing without a search field", {.rows = 5, .selected = 3}, typed('a'), 3, 0, ""},
        {"typing resets the selection",
         {.rows = 25, .selected = 12, .scroll = 5, .search = "x"},
         typed('a'),
         0,
         0,
         "SearchChanged 7 xa"},
        {"41st character",
         {.rows = 5, .selected = 2, .search = std::string(40, 'q')},
         typed('a'),
         2,
         0,
         ""},
        {"40th character",
         {.rows = 5, .search = std::string(39, 'q')},
         typed('a'),
         0,
         0,
         "SearchChanged 7 " + std::string(39, 'q') + "a"},
        {"40 characters of two bytes each are 40",
         {.rows = 5,
          .search =
              [] {
                  // Forty characters, 80 bytes in UTF-8, fill the field, so the 'a' typed after
                  // them is refused and nothing is reported.
                  std::string s;
                  for (int i = 0; i < 40; ++i) s += "\xC3\xA9";
                  return s;
              }()},
         typed('a'),
         0,
         0,
         ""},
        {"a leading space", {.rows = 5, .selected = 1, .search = ""}, typed(' '), 1, 0, ""},
        {"a space after text", {.rows = 5, .search = "a"}, typed(' '), 0, 0, "SearchChanged 7 a "},
        {"Erase",
         {.rows = 5, .selected = 4, .search = "ab"},
         in(Kind::Erase),
         0,
         0,
         "SearchChanged 7 a"},
        {"Erase takes a whole character",
         {.rows = 5, .search = "a\xE2\x82\xAC"},
         in(Kind::Erase),
         0,
         0,
         "SearchChanged 7 a"},
        {"Erase on an empty field",
         {.rows = 5, .selected = 4, .search = ""},
         in(Kind::Erase),
         4,
         0,
         ""},
        {"Erase without a field", {.rows = 5, .selected = 4}, in(Kind::Erase), 4, 0, ""},
        {"Clear",
         {.rows = 5, .selected = 4, .search = "ab\xE2\x82\xAC"},
         in(Kind::Clear),
         0,
         0,
         "SearchChanged 7 "},
        {"Clear on an empty field",
         {.rows = 5, .selected = 4, .search = ""},
         in(Kind::Clear),
         4,
         0,
         ""},
        {"Clear without a field", {.rows = 5, .selected = 4}, in(Kind::Clear), 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageStack pages = stack_of(c.setup);
        menu::Applied applied = menu::apply_input(pages, c.input);
        // Fatal, because top() below needs a page; a failure here also ends the remaining cases.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages.top().selected, c.selected);
        EXPECT_EQ(pages.top().scroll, c.scroll);
        // The event is read only when one was reported; otherwise the empty string stands for
        // silence.
        EXPECT_EQ(applied.reported ? describe(applied.event) : "", c.event);
    }
}

TEST_F(MenuNavigationTest, SelectFlipsASwitchBeforeReportingItsNewState) {
    // Both starting states, so the flip is checked in each direction.
    for (RowKind kind : {RowKind::SwitchOff, RowKind::SwitchOn}) {
        PageStack pages = stack_of({.rows = 3, .selected = 1});
        pages.top().rows[1].kind = kind;
        menu::Applied applied = menu::apply_input(pages, in(Kind::Select));
        bool now_on = kind == RowKind::SwitchOff;
        // The row on the page itself must have changed, not just the state named in the event.
        EXPECT_EQ(pages.top().rows[1].kind, now_on ? RowKind::SwitchOn : RowKind::SwitchOff);
        ASSERT_TRUE(applied.reported);
        EXPECT_EQ(describe(applied.event), now_on ? "Toggled 7 1 on" : "Toggled 7 1 off");
    }
}

// A filtered list: the mod's ids, not the rows' positions, say which item an event is about.
TEST_F(MenuNavigationTest, EventsAboutARowCarryItsId) {
    struct Case {
        const char* what;
        RowKind kind;
        unsigned selected;
        Kind input;
        MenuEvent::Kind event;
        // Id of the row the event is about. For a move that is the row arrived at, not the one
        // left.
        u64 row_id;
    };
    // The rows at positions 0, 1 and 2 have ids 10, 30 and 50. Down from 0 lands on 30; Up from 0
    // wraps to position 2 and gives 50.
    const Case cases[] = {
        {"Select on a button", RowKind::Button, 1, Kind::Select, MenuEvent::Kind::Activated, 30},
        {"Select on a switch", RowKind::SwitchOff, 2, Kind::Select, MenuEvent::Kind::Toggled, 50},
        {"the selection moves", RowKind::Button, 0, Kind::Down, MenuEvent::Kind::Highlighted, 30},
        {"it wraps", RowKind::Button, 0, Kind::Up, MenuEvent::Kind::Highlighted, 50},
        {"Right", RowKind::Button, 2, Kind::Right, MenuEvent::Kind::Adjusted, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts without rows, so the kept ones are all the page has. Notify is on because moves
        // and Left or Right are reported only on such pages.
        PageStack pages = stack_of({.rows = 0, .notify = true});
        // What is left of items 10 to 50 after a search kept every other one.
        Vec<Row> kept;
        for (u64 id : {10, 30, 50}) kept.push(Row::make("item", c.kind).set_id(id));
        pages.top().replace_rows(std::move(kept));
        pages.top().selected = c.selected;
        menu::Applied applied = menu::apply_input(pages, in(c.input));
        ASSERT_TRUE(applied.reported);
        EXPECT_EQ(applied.event.kind, c.event);
        EXPECT_EQ(applied.event.row_id, c.row_id);
    }
}

TEST_F(MenuNavigationTest, RowSettersChainOnANewRow) {
    Vec<Row> rows;
    rows.push(
        Row::make("Speed", RowKind::Submenu).set_value("fast").set_help("How fast").set_id(7));
    Row named = Row::make("Named", RowKind::Button);
    // The chain's result is dropped here, so the setters have to change the named row itself; the
    // checks on rows[1] depend on that.
    named.set_value("v").set_id(8);
    rows.push(std::move(named));
    EXPECT_EQ(str(rows[0].label.view()), "Speed");
    EXPECT_EQ(str(rows[0].value.view()), "fast");
    EXPECT_EQ(str(rows[0].help.view()), "How fast");
    EXPECT_EQ(rows[0].kind, RowKind::Submenu);
    EXPECT_EQ(rows[0].id, 7u);
    EXPECT_EQ(str(rows[1].value.view()), "v");
    EXPECT_EQ(rows[1].id, 8u);
}

TEST_F(MenuNavigationTest, BackPopsAndReportsOnlyWhatTheMenuHasToKnow) {
    struct Case {
        const char* what;
        PageSetup setup;
        std::size_t pages_left;
        const char* event;
    };
    // Leaving the root page is reported whether or not it has notify set. Above the root, only a
    // notify page reports, and the event carries the id of the page that was removed.
    const Case cases[] = {
        {"the root page closes the menu", {.pages = 1}, 0, "Closed"},
        {"the root page, notify", {.notify = true, .pages = 1}, 0, "Closed"},
        {"a second plain page", {.pages = 2}, 1, ""},
        {"a second notify page", {.notify = true, .pages = 2}, 1, "Popped 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PageStack pages = stack_of(c.setup);
        menu::Applied applied = menu::apply_input(pages, in(Kind::Back));
        // The stack may be empty now, so only its size is looked at, not its top page.
        EXPECT_EQ(pages.size(), c.pages_left);
        EXPECT_EQ(applied.reported ? describe(applied.event) : "", c.event);
    }
}

TEST_F(MenuNavigationTest, ReplacedRowsKeepTheSelectionWithinThemAndTheScrollInRange) {
    struct Case {
        const char* what;
        unsigned selected, scroll;
        int new_rows;
        unsigned want_selected, want_scroll;
    };
    // The selection is cut to the last new row and the scroll to the row count minus ten, but not
    // below 0. With 18 rows the scroll may be at most 8, so 14 becomes 8 while selection 14 stays.
    // With 5 rows, selection 20 becomes 4 and the scroll 0.
    const Case cases[] = {
        {"fewer rows than the selection", 20, 11, 5, 4, 0},
        {"no rows", 7, 0, 0, 0, 0},
        {"the selection still fits", 12, 5, 30, 12, 5},
        {"the scroll past the new end", 14, 14, 18, 14, 8},
        {"one row", 3, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Thirty rows, so each case's starting selection is a real row before the replacement.
        Page page = Page::make("p", numbered_rows(30));
        page.selected = c.selected;
        page.scroll = c.scroll;
        page.replace_rows(numbered_rows(c.new_rows));
        EXPECT_EQ(page.rows.size(), std::size_t(c.new_rows));
        EXPECT_EQ(page.selected, c.want_selected);
        EXPECT_EQ(page.scroll, c.want_scroll);
    }
}

TEST_F(MenuNavigationTest, TheViewIsTheVisibleWindowOfTheTopPage) {
    Page page = Page::make("Stats", numbered_rows(25));
    page.rows[17].set_value("80%").set_help("the help of 17");
    page.rows[17].kind = RowKind::SwitchOn;
    page.selected = 17;
    page.scroll = 12;
    menu::MenuView view;
    menu::build_view(page, view);
    EXPECT_EQ(str(view.title), "Stats");
    // Fatal, because the checks below index up to rows[9].
    ASSERT_EQ(view.rows.size(), 10u);
    EXPECT_EQ(str(view.rows[0].label), "row 12");
    EXPECT_EQ(str(view.rows[9].label), "row 21");
    // Counted from the top of the window: row 17 with the scroll at 12 is 17 - 12 = 5.
    EXPECT_EQ(view.selected, 5);
    EXPECT_EQ(str(view.rows[5].value), "80%");
    EXPECT_EQ(view.rows[5].kind, RowKind::SwitchOn);
    EXPECT_EQ(str(view.help), "the help of 17");
    EXPECT_FALSE(view.has_search);
    // Counted from 1 over the whole page, not the window, so row 17 is position 18 of 25.
    EXPECT_EQ(view.position, 18u);
    EXPECT_EQ(view.row_count, 25u);

    // The last rows: fewer than ten from the scroll. An empty page with a search field.
    page.scroll = 20;
    page.selected = 24;
    // The same view is filled again, so nothing from the previous page may remain. Rows 20 to 24
    // give five entries, and the selection is 24 - 20 = 4.
    menu::build_view(page, view);
    EXPECT_EQ(view.rows.size(), 5u);
    EXPECT_EQ(view.selected, 4);
    // The help belongs to the selected row; row 24 has none, so the text of row 17 must be gone.
    EXPECT_EQ(str(view.help), "");
    Page empty = Page::make("Find", Vec<Row>());
    empty.has_search = true;
    empty.search = String("zz");
    menu::build_view(empty, view);
    EXPECT_TRUE(view.rows.empty());
    // Without rows the selection is -1, as 0 would point at a first row; the position is 0 for the
    // same reason.
    EXPECT_EQ(view.selected, -1);
    EXPECT_EQ(view.position, 0u);
    EXPECT_EQ(view.row_count, 0u);
    EXPECT_TRUE(view.has_search);
    EXPECT_EQ(str(view.search), "zz");
}

} // namespace
} // namespace mirel::testing
