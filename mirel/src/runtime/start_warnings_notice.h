// Tells the player once that start-up wrote configuration warnings, and where to read them:
// a bad line in a configuration file otherwise only shows as a setting that does not work.
#pragma once

#include "sys/string.h"

namespace mirel {

class StartWarningsNotice {
  public:
    // `count` warnings were written to `log_file` (as named from the game's folder; empty when
    // no log file is open). Nothing is shown for none.
    void arm(usize count, String log_file);
    bool pending() const { return count_ != 0; }
    // Shows the notice if the game can show it now; it is kept until it has been shown once.
    void show();

  private:
    usize count_ = 0;
    String log_file_;
};

// The player's text: translated, with the count and the log file in place.
String start_warnings_text(usize count, Str log_file);

} // namespace mirel
