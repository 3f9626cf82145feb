// Menus whose movie the game couldn't load, drawn instead as one line of text in the game's
// help-text box. Every view of such a menu goes there: its pages, its pickers, its prompts.
#pragma once

#include "game/help_text.h"
#include "menu/view_text.h"

namespace mirel::menu {

class TextMenus {
  public:
    // Whether this game build has the help-text box to stand in with.
    static bool available() { return game::help_text_known(); }

    bool draws(usize menu) const { return menu < drawn_.size() && drawn_[menu]; }
    // Menu `menu`'s movie couldn't be loaded (already logged): from now on it is text.
    void take_over(usize menu);

    // Once per tick for each menu drawn as text: `view` is its open view, null while it is
    // closed. A text that did not change is not sent again.
    void update(usize menu, const MenuView* view, ViewTextStyle style, u64 now);
    // Unload: the box emptied if it holds a menu.
    void clear();

  private:
    Vec<bool> drawn_;
    game::HelpBox box_;
    // The menu whose text the box holds.
    usize shown_menu_ = 0;
    String text_;
    // The framework's texts in the menu language they were looked up in.
    u32 texts_language_ = ~u32{0};
    String search_label_;
    String no_matches_;
};

} // namespace mirel::menu
