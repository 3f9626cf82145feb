// The game's help-text box: one short text at a time, shown until cleared or until its
// duration runs out. Menus whose movie can't be loaded are drawn in it.
#pragma once

#include "sys/string.h"

namespace mirel::game {

// Whether this game build's help-text box is known (the measured build); on any other build
// its functions are not called.
bool help_text_known();

// Empties the box, then shows `text` in it, without its zero bytes and cut to the last whole
// UTF-8 character within 250 bytes. False when the game has no UI object now (a loading
// screen) or the box is not known on this build.
bool show_help_text(Str text);
// Empties the box; false when there was no UI object to call it on.
bool clear_help_text();

// What this copy put in the box, so that an unchanged text is not sent again every tick and
// the box is emptied only when it holds our text.
class HelpBox {
  public:
    // Shows `text` unless the box already holds it; an unchanged text is sent again before
    // the game's duration can run out. A text the game could not take is tried again on the
    // next call.
    void show(Str text, u64 now);
    // Empties the box if it holds our text.
    void clear();
    bool showing() const { return showing_; }

  private:
    bool showing_ = false;
    String text_;
    u64 shown_at_ = 0;
};

} // namespace mirel::game
