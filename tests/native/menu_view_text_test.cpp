// A menu's view as the one line the game's help-text box shows: pages, pickers, search pages
// and text prompts; keyboard keys or controller buttons; the 250-byte cut at a whole character.
#include "module_fixture.h"

#include "menu/view_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

// Checks the one-line text written for a menu view, with no menu running. Each case describes a
// view in plain standard types; make_view turns it into the menu's own type, a style adds the
// prompt flag, the device and the search labels, and write_view_text fills the line that is
// compared. Lines are built as title and position, then search text, then the selected row, then
// the keys, and a prompt has a shorter form. The expected strings share the constants for the
// keys, so a change to the labels also moves the points where long texts are cut.
struct RowSpec {
    RowKind kind;
    std::string label;
    std::string value;
};

// `selected` and `position` are independent, because `rows` may be only a window on the page. With
// selected 3, position 7 and row_count 15, the fourth of five visible rows is drawn as "7/15".
struct ViewSpec {
    std::string title;
    std::vector<RowSpec> rows;
    i32 selected = 0; // inside the visible rows
    u32 position = 0; // 1-based, of all the page's rows
    u32 row_count = 0;
    bool has_search = false;
    std::string search;
};

menu::MenuView make_view(const ViewSpec& spec) {
    menu::MenuView v;
    // Texts are passed with their size, so a zero byte inside one reaches the code under test
    // instead of ending the string early.
    v.title = String(Str(spec.title.data(), spec.title.size()));
    for (const RowSpec& r : spec.rows)
        v.rows.push(menu::ViewRow{String(Str(r.label.data(), r.label.size())),
                                  String(Str(r.value.data(), r.value.size())), r.kind});
    // A view without rows has no selection, marked by -1, whatever the spec says.
    v.selected = spec.rows.empty() ? -1 : spec.selected;
    v.position = spec.position;
    v.row_count = spec.row_count;
    v.has_search = spec.has_search;
    v.search = String(Str(spec.search.data(), spec.search.size()));
    return v;
}

enum class Device { keyboard, pad, pad_playstation };

struct Case {
    const char* what;
    ViewSpec view;
    // Part of the style and not of the view: a search page and a prompt both have has_search set,
    // and only this flag tells them apart.
    bool prompt;
    Device device;
    std::string text;
};

// One row for each way of drawing a row. A button with a value gives "label: value" and one
// without just its label; a switch gives "on" or "off" with any value in brackets; a submenu ends
// in " >".
const std::vector<RowSpec> durvik_rows = {
    {RowKind::Button, "Max All Fitness Stats (1-Click)", "100%"},
    {RowKind::SwitchOff, "Infinite Focus / Special Ability", "42%"},
    {RowKind::SwitchOn, "Infinite Stamina (Zero Depletion)", ""},
    {RowKind::Submenu, "Strength (melee)", "100% | Rank 0 | Pts 0"},
    {RowKind::Button, "Reset", ""},
};

// OK carries the typed text as its value, but a prompt's line shows only the button's label, since
// the text already stands after the title.
const std::vector<RowSpec> prompt_rows = {{RowKind::Button, "OK", "Bob"},
                                          {RowKind::Button, "Cancel", ""}};

constexpr const char* keys = "   [Up/Down] [Enter] [Esc]";
constexpr const char* buttons = "   (Up/Down) (A) (B)";

// Room left for everything before the keys: 250 bytes less the gap and the keys.
const std::size_t keyboard_room = 250 - std::string(keys).size();
// The keyboard labels with their gap take 26 bytes and the pad's take 20, which leaves 224 bytes
// for the text before the former and 230 before the latter.
const std::size_t pad_room = 250 - std::string(buttons).size();

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

class MenuViewText : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

// The cuts, in bytes: 223 letters leave one byte of the 224, too little for a two-byte character,
// so it goes and the line is 249 long. After 222 letters it just fits, giving 250. With the pad,
// 228 letters leave two bytes of 230 for a four-byte character, which goes whole: 248. In the long
// row, "Durvik 1/1   " takes 13 bytes, so 211 of the 300 letters stay.
TEST_F(MenuViewText, EachViewAsOneLine) {
    // A carriage return and a line feed each become a space, so "x\r\ny" comes out with two. The
    // label with a zero byte is built with an explicit length of 5, as a plain literal would end
    // at that byte. "No matches" needs a search; a page that is merely empty shows just "0/0".
    const Case cases[] = {
        {"root, a submenu row with its value",
         {"Durvik", durvik_rows, 3, 7, 15},
         false,
         Device::keyboard,
         std::string("Durvik 7/15   Strength (melee): 100% | Rank 0 | Pts 0 >") + keys},
        {"a button with its value",
         {"Durvik", durvik_rows, 0, 1, 15},
         false,
         Device::keyboard,
         std::string("Durvik 1/15   Max All Fitness Stats (1-Click): 100%") + keys},
        {"a switch that is off, with a value",
         {"Durvik", durvik_rows, 1, 2, 15},
         false,
         Device::keyboard,
         std::string("Durvik 2/15   Infinite Focus / Special Ability: off (42%)") + keys},
        {"a switch that is on",
         {"Durvik", durvik_rows, 2, 3, 15},
         false,
         Device::keyboard,
         std::string("Durvik 3/15   Infinite Stamina (Zero Depletion): on") + keys},
        {"a button without a value",
         {"Durvik", durvik_rows, 4, 15, 15},
         false,
         Device::keyboard,
         std::string("Durvik 15/15   Reset") + keys},
        {"a picker is a page like any other",
         {"Strength (melee) (100% | Rank 0 | Pts 0)",
          {{RowKind::Button, "70%", "[|||||||...] 70%"},
           {RowKind::Button, "80%", "[||||||||..] 80%"}},
          1,
          9,
          11},
         false,
         Device::keyboard,
         std::string("Strength (melee) (100% | Rank 0 | Pts 0) 9/11   80%: [||||||||..] 80%") +
             keys},
        {"a search page shows what was typed",
         {"Stats", {{RowKind::Submenu, "Strength", "80%"}}, 0, 1, 1, true, "str"},
         false,
         Device::keyboard,
         std::string("Stats 1/1   Search: str_   Strength: 80% >") + keys},
        {"a search that found nothing",
         {"Stats", {}, 0, 0, 0, true, "xyz"},
         false,
         Device::keyboard,
         std::string("Stats 0/0   Search: xyz_   No matches") + keys},
        {"an empty search field",
         {"Stats", {{RowKind::Button, "Strength", ""}}, 0, 1, 1, true, ""},
         false,
         Device::keyboard,
         std::string("Stats 1/1   Search: _   Strength") + keys},
        {"a page without rows",
         {"Empty", {}, 0, 0, 0},
         false,
         Device::keyboard,
         std::string("Empty 0/0") + keys},
        {"a prompt: its title, the text with a cursor, the selected button",
         {"Name", prompt_rows, 0, 1, 2, true, "Bob"},
         true,
         Device::keyboard,
         std::string("Name: Bob_   OK") + keys},
        {"a prompt with Cancel selected",
         {"Name", prompt_rows, 1, 2, 2, true, "Bob"},
         true,
         Device::keyboard,
         std::string("Name: Bob_   Cancel") + keys},
        {"the pad used last: its buttons",
         {"Durvik", durvik_rows, 4, 15, 15},
         false,
         Device::pad,
         std::string("Durvik 15/15   Reset") + buttons},
        {"the pad in PlayStation labels",
         {"Durvik", durvik_rows, 4, 15, 15},
         false,
         Device::pad_playstation,
         "Durvik 15/15   Reset   (Up/Down) (Cross) (Circle)"},
        {"line breaks and tabs become spaces, zero bytes go",
         {"Two\nlines", {{RowKind::Button, std::string("a\tb\0c", 5), "x\r\ny"}}, 0, 1, 1},
         false,
         Device::keyboard,
         std::string("Two lines 1/1   a bc: x  y") + keys},
        {"cut inside a two-byte character: the character goes",
         {repeat('a', keyboard_room - 1) + "\xC3\xA9" + "bbb", {}, 0, 0, 0},
         false,
         Device::keyboard,
         repeat('a', keyboard_room - 1) + keys},
        {"cut right after a two-byte character: it stays",
         {repeat('a', keyboard_room - 2) + "\xC3\xA9" + "bbb", {}, 0, 0, 0},
         false,
         Device::keyboard,
         repeat('a', keyboard_room - 2) + "\xC3\xA9" + keys},
        {"cut inside a four-byte character, with the pad's shorter labels",
         {repeat('a', pad_room - 2) + "\xF0\x9F\x98\x80", {}, 0, 0, 0},
         false,
         Device::pad,
         repeat('a', pad_room - 2) + buttons},
        {"a long row is cut, the keys stay",
         {"Durvik", {{RowKind::Button, repeat('r', 300), ""}}, 0, 1, 1},
         false,
         Device::keyboard,
         "Durvik 1/1   " + repeat('r', keyboard_room - 13) + keys},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu::MenuView view = make_view(c.view);
        menu::ViewTextStyle style;
        style.prompt = c.prompt;
        // Both pad devices set this; they differ only in the button style chosen next, which for
        // the keyboard stays at its default.
        style.pad = c.device != Device::keyboard;
        style.buttons =
            c.device == Device::pad_playstation ? PromptStyle::PlayStation : PromptStyle::Default;
        style.search_label = "Search:";
        style.no_matches = "No matches";
        // Starts with old content on purpose: the writer must replace the string, and one that
        // appended would fail every case.
        String out("left over from the previous tick");
        menu::write_view_text(out, view, style);
        std::string text(out.view().data(), out.view().size());
        EXPECT_EQ(text, c.text);
        // Checked for every case, so an expected text that is itself too long is caught as well.
        EXPECT_LE(text.size(), menu::view_text_limit);
    }
}

} // namespace
} // namespace mirel::testing
