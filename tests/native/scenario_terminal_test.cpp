// What a terminal sends for a key, turned into the stand-in keyboard's keys; and the menu the
// movie was told to show, read back and drawn.
#include "scenario/menu_checks.h"
#include "scenario/menu_view.h"
#include "scenario/script.h"
#include "scenario/terminal_keys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sim::scenario;

// Flattens decoded keys into one byte list, so that a whole sequence compares with a plain brace
// list. A shifted key gives two entries, its Shift first: Z becomes 0x10, 0x5A. A quit key is
// written as 0xFF whatever its vk holds.
std::vector<std::uint8_t> vks(const std::vector<TerminalKey>& keys) {
    std::vector<std::uint8_t> out;
    for (const TerminalKey& k : keys) {
        if (k.shift) out.push_back(0x10); // Shift held with it
        out.push_back(k.kind == TerminalKey::Kind::quit ? 0xFF : k.vk);
    }
    return out;
}

TEST(TerminalKeys, BytesAndEscapeSequencesBecomeKeys) {
    struct Case {
        // A hex escape in a literal takes every hex digit that follows it, so a case whose next
        // character is a digit or a letter from a to f must be split into two literals.
        const char* bytes;
        std::vector<std::uint8_t> keys;
    };
    // In the punctuation case the hyphen and the underscore share 0xBD and are told apart only by
    // the Shift before the second. Carriage return and line feed each count as Enter, so the pair
    // gives two, and the bytes 0x7F and 0x08 both give Backspace.
    const Case cases[] = {
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {0x26, 0x28, 0x27, 0x25}},
        {"\x1bOA", {0x26}},
        {"\x1b[21~", {0x79}},               // F10
        {"\x1b[24~", {0x7B}},               // F12
        {"\x1bOP\x1bOS", {0x70, 0x73}},     // F1, F4
        {"\x1b[11~\x1b[15~", {0x70, 0x74}}, // F1, F5 in the older form
        {"\x1b[[A\x1b[[E", {0x70, 0x74}},   // the Linux console's F1, F5
        {"\x1b[5~\x1b[6~", {0x21, 0x22}},   // PageUp, PageDown
        {"\r\n\x7f\b\t", {0x0D, 0x0D, 0x08, 0x08, 0x09}},
        {"aZ5 ,-._", {0x41, 0x10, 0x5A, 0x35, 0x20, 0xBC, 0xBD, 0xBE, 0x10, 0xBD}},
        {"\x1b\x1b[A", {0x1B, 0x26}}, // Escape, then Up
        {"\x1bx", {0x1B, 0x58}},      // Alt+x arrives as Escape, x
        {"\x1b[99~a", {0x41}},        // an unknown sequence is dropped whole
        {"\x03", {0xFF}},             // Ctrl+C
    };
    for (const Case& c : cases) {
        // A new decoder for each case, because feed keeps an unfinished sequence and the rest of
        // one case would otherwise join the next.
        TerminalKeys keys;
        // PrintToString escapes the control bytes; written raw, they would act on the terminal
        // that shows the failure.
        EXPECT_EQ(vks(keys.feed(c.bytes)), c.keys) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(TerminalKeys, ASequenceSplitAcrossReadsWaitsAndALoneEscapeIsEscapeOnceIdle) {
    TerminalKeys keys;
    EXPECT_TRUE(keys.feed("\x1b").empty());
    EXPECT_TRUE(keys.feed("[2").empty());
    // The three reads join to the sequence for F10, 0x79, and the x behind it is decoded in the
    // same call.
    EXPECT_EQ(vks(keys.feed("1~x")), (std::vector<std::uint8_t>{0x79, 0x58}));
    EXPECT_TRUE(keys.feed("\x1b").empty());
    // After a lone 0x1B feed cannot tell Escape from the start of a sequence and returns nothing.
    // idle settles it: it hands the Escape out once and forgets it, so the next idle is empty.
    EXPECT_EQ(vks(keys.idle()), (std::vector<std::uint8_t>{0x1B}));
    EXPECT_TRUE(keys.idle().empty());
    // Characters that are no key still reach the command prompt.
    auto typed = keys.feed("\"_");
    // Indexing follows, so a wrong count has to end the test here.
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].kind, TerminalKey::Kind::text);
    EXPECT_EQ(typed[0].character, '"');
    EXPECT_EQ(typed[1].character, '_');
}

MenuArgument text(const std::string& s) {
    return {MenuArgument::Kind::string, s, 0};
}
MenuArgument number(double n) {
    return {MenuArgument::Kind::number, "", n};
}

// The eight arguments in call order: title, search text, position, rows, selected row, help,
// search label and the words for an empty list. The default-made second one stands for no search.
// Rows are split at line feeds, then at TABs into kind, label and value. Tests replace arguments
// by index, so the order matters; the selected row counts from 0, so 1 is the Infinite Focus row.
std::vector<MenuArgument> root_page(double selected = 1) {
    return {text("Durvik"),
            {},
            text("2/15"),
            text("a\tMax All Fitness Stats (1-Click)\t100%\n1\tInfinite Focus / Special "
                 "Ability\t12%\n0\tInfinite Stamina (Zero Depletion)\t\ns\tStrength "
                 "(melee)\t80% applying…"),
            number(selected),
            text("Continuously fills and unlocks Special Ability / Focus meter"),
            text("Search"),
            text("No matches")};
}

TEST(MenuView, TheSetCallsArgumentsReadBackAsTheView) {
    MenuParse parsed = menu_from_set_call(root_page());
    ASSERT_TRUE(parsed.view) << parsed.problem;
    const MenuView& v = *parsed.view;
    EXPECT_EQ(v.title, "Durvik");
    EXPECT_FALSE(v.search);
    EXPECT_EQ(v.position, "2/15");
    ASSERT_EQ(v.rows.size(), 4u);
    EXPECT_EQ(v.rows[1].kind, '1');
    EXPECT_EQ(v.rows[1].label, "Infinite Focus / Special Ability");
    EXPECT_EQ(v.rows[1].value, "12%");
    // The row's text ends right after its second TAB: the value is empty, not missing.
    EXPECT_EQ(v.rows[2].value, "");
    EXPECT_EQ(v.rows[3].kind, 's');
    EXPECT_EQ(v.selected, 1);

    auto searching = root_page();
    searching[1] = text("str");
    // A search without hits: empty rows text must give no rows rather than one malformed row, and
    // -1 is accepted as the selection when there is nothing to select.
    searching[3] = text("");
    searching[4] = number(-1);
    parsed = menu_from_set_call(searching);
    ASSERT_TRUE(parsed.view) << parsed.problem;
    EXPECT_EQ(parsed.view->search, "str");
    EXPECT_TRUE(parsed.view->rows.empty());
}

// Each case spoils one argument of a page that parses, so the problem can come from that argument
// alone. The index counts from 0 but the message from 1: index 0 is reported as argument 1. With
// four rows the valid selections end at 3, so 4 is refused.
TEST(MenuView, ACallTheMovieCouldNotDrawIsNamed) {
    struct Case {
        int argument;
        MenuArgument value;
        const char* problem;
    };
    const Case cases[] = {
        {0, number(3), "root.mirel_set argument 1 is not a string"},
        {3, text("a\tonly a label"),
         "root.mirel_set row \"a\tonly a label\" is not kind TAB "
         "label TAB value"},
        {3, text("x\tlabel\tvalue"), "root.mirel_set row kind 'x'"},
        {4, number(4), "root.mirel_set selected row 4.000000 of 4"},
        {4, text("1"), "root.mirel_set selected row is not a number"},
    };
    for (const Case& c : cases) {
        auto args = root_page();
        args[c.argument] = c.value;
        MenuParse parsed = menu_from_set_call(args);
        EXPECT_FALSE(parsed.view);
        EXPECT_EQ(parsed.problem, c.problem);
    }
    // The count must be exact: without its last argument the call is refused although the seven
    // left are well formed.
    auto short_call = root_page();
    short_call.pop_back();
    EXPECT_EQ(menu_from_set_call(short_call).problem, "root.mirel_set with 7 arguments, not 8");
}

TEST(MenuView, TheDrawingMarksTheSelectedRowAndSwitchesAndKeepsItsWidth) {
    MenuView v = *menu_from_set_call(root_page()).view;
    std::string drawn = draw_menu(v, 48);
    // The kind decides the marks: '1' draws [x], '0' draws [ ] and 's' a trailing >. The leading >
    // belongs to the selected row, and other rows have spaces in its place.
    EXPECT_NE(drawn.find("> [x] Infinite Focus / Special Ability"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("  [ ] Infinite Stamina"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("  Strength (melee) >"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("80% applying…"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("2/15"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Continuously fills"), std::string::npos) << drawn;
    // Every line is as wide as the box, counted in characters, also with "…" in it.
    std::istringstream lines(drawn);
    for (std::string line; std::getline(lines, line);) {
        std::size_t width = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx, so counting the others counts
        // characters. The ellipsis has three bytes and adds 1; by line.size() its row would come
        // out two too wide.
        for (unsigned char c : line) width += (c & 0xC0) != 0x80;
        EXPECT_EQ(width, 48u) << line;
    }

    // The parsed view is turned by hand into a search without hits; the label and the empty-list
    // words are still those of root_page.
    v.rows.clear();
    v.selected = -1;
    v.search = "zzz";
    drawn = draw_menu(v, 48);
    EXPECT_NE(drawn.find("Search: zzz_"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("No matches"), std::string::npos) << drawn;
    // A text prompt's field comes without a label.
    v.search_label.clear();
    drawn = draw_menu(v, 48);
    EXPECT_NE(drawn.find("| [zzz_] "), std::string::npos) << drawn;
}

// The help box is drawn for the player, who reads the text's own spacing: lines break at
// spaces, the three-space gaps inside a line stay, a word too long for a line is cut.
TEST(MenuView, TheHelpBoxBreaksAtSpacesAndKeepsTheTextsGaps) {
    // The width includes the borders, so 32 leaves 28 for text. The first line is 22 long up to
    // "Strength", and the next word would make it 31, so it breaks there.
    EXPECT_EQ(draw_help_box("Durvik 7/15   Strength (melee): 80% >   [Up/Down] [Enter] [Esc]", 32),
              "+==============================+\n"
              "| Durvik 7/15   Strength       |\n"
              "| (melee): 80% >   [Up/Down]   |\n"
              "| [Enter] [Esc]                |\n"
              "+==============================+\n");
    // Width 24 leaves 20, so 30 characters without a space are cut into 20 and 10.
    EXPECT_EQ(draw_help_box(std::string(30, 'x'), 24), "+======================+\n"
                                                       "| xxxxxxxxxxxxxxxxxxxx |\n"
                                                       "| xxxxxxxxxx           |\n"
                                                       "+======================+\n");
}

TEST(MenuView, ExpectationsOnTheMenuOnScreen) {
    MenuOnScreen open{true, menu_from_set_call(root_page()).view, ""};
    MenuOnScreen closed{true, std::nullopt, ""};
    MenuOnScreen unreadable{true, std::nullopt, "root.mirel_set with 7 arguments, not 8"};
    MenuOnScreen not_recorded{};
    struct Case {
        const char* line;
        const MenuOnScreen* screen;
        // No value means that the expectation holds; otherwise this is the message, which tells
        // what the screen shows instead.
        std::optional<std::string> problem;
    };
    // Titles, labels and values compare whole, so "80%" does not match "80% applying…", while
    // contains looks for a piece of the drawing, marks included. The last two cases have no view
    // either, yet neither may pass for a closed menu: they report why nothing can be seen.
    const Case cases[] = {
        {"expect menu open", &open, std::nullopt},
        {"expect menu closed", &open, "the menu is open"},
        {"expect menu closed", &closed, std::nullopt},
        {"expect menu open", &closed, "the menu is not on screen"},
        {"expect menu title \"Durvik\"", &open, std::nullopt},
        {"expect menu title \"Strength\"", &open, "the menu's title is \"Durvik\""},
        {"expect menu selected \"Infinite Focus / Special Ability\"", &open, std::nullopt},
        {"expect menu selected \"Strength (melee)\"", &open,
         "the selected row is \"Infinite Focus / Special Ability\""},
        {"expect menu row \"Strength (melee)\" \"80% applying…\"", &open, std::nullopt},
        {"expect menu row \"Infinite Stamina (Zero Depletion)\" \"\"", &open, std::nullopt},
        {"expect menu row \"Strength (melee)\" \"80%\"", &open,
         "row \"Strength (melee)\" shows \"80% applying…\""},
        {"expect menu row \"Stealth\" \"100%\"", &open, "no visible row \"Stealth\""},
        {"expect menu contains \"[x] Infinite Focus\"", &open, std::nullopt},
        {"expect menu contains \"[x] Infinite Stamina\"", &open,
         "the menu shows no \"[x] Infinite Stamina\""},
        {"expect menu help \"Continuously fills and unlocks Special Ability / Focus meter\"", &open,
         std::nullopt},
        {"expect menu position \"2/15\"", &open, std::nullopt},
        {"expect menu position \"1/15\"", &open, "the position is \"2/15\""},
        {"expect menu open", &unreadable, "root.mirel_set with 7 arguments, not 8"},
        {"expect menu closed", &not_recorded,
         "this build of the stand-in game records no movie calls: no menu to look at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = parse_line(c.line, 1, true);
        // std::get would throw on a line that did not parse; this ends the test with the line
        // named by the trace.
        ASSERT_TRUE(std::holds_alternative<Command>(parsed));
        EXPECT_EQ(check_menu(*c.screen, std::get<ExpectMenu>(std::get<Command>(parsed).action)),
                  c.problem);
    }
}

} // namespace
