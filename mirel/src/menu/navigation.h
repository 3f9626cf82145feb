// What the player's inputs do to the top page of an open menu: selection, scrolling, the
// search field and going back, and the event each one reports to the mod.
#pragma once

#include "menu/view.h"
#include "mirel/menu.h"

namespace mirel::menu {

struct MenuInput {
    // `Clear` empties a text prompt's field; a mod's own pages never see it.
    enum class Kind : u8 {
        Up,
        Down,
        PageUp,
        PageDown,
        Left,
        Right,
        Select,
        Back,
        Erase,
        Clear,
        Char
    };
    Kind kind = Kind::Select;
    char character = 0; // for `Char`
};

// The input's name in the log ("menu: Select").
Str input_name(MenuInput::Kind kind);

// A search field holds at most this many characters.
inline constexpr usize search_limit = 40;

// The event an input reports, if any. A `SearchChanged` event's text is the page's own
// search text: deliver it before the page changes again.
struct Applied {
    bool reported = false;
    MenuEvent event;
};

// Applies `input` to the top page of `pages`, which must not be empty. `Back` pops it.
Applied apply_input(PageStack& pages, const MenuInput& input);

// The visible window of `page`, as the renderer is handed it.
void build_view(const Page& page, MenuView& out);

} // namespace mirel::menu
