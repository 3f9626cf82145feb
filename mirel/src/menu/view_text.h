// A menu's view as one line of text, for the game's help-text box when the menu's movie can't
// be loaded. Nothing is known about how the box breaks lines, so everything is on one line:
//
//   Durvik 7/15   Strength (melee): 100% | Rank 0 | Pts 0 >   [Up/Down] [Enter] [Esc]
//   Stats 1/3   Search: str_   Strength: 80%   (Up/Down) (A) (B)
//   Name: Bob_   OK   [Up/Down] [Enter] [Esc]
#pragma once

#include "menu/view.h"
#include "pad/names.h"

namespace mirel::menu {

// The box takes at most this many bytes.
inline constexpr usize view_text_limit = 250;

struct ViewTextStyle {
    // The view is a text prompt's page: its title, the typed text and the selected button.
    bool prompt = false;
    // The controller was used last: its buttons are named instead of keys.
    bool pad = false;
    PromptStyle buttons = PromptStyle::Default;
    // The framework's texts in the menu language: "Search:" and "No matches".
    Str search_label;
    Str no_matches;
};

// Replaces `out` with the line: the title and position (a prompt: its title and text with a
// cursor), the search text, the selected row with its value, and the keys that act. The keys
// always fit; the rest is cut at the last whole UTF-8 character that leaves them room.
void write_view_text(String& out, const MenuView& view, const ViewTextStyle& style);

} // namespace mirel::menu
