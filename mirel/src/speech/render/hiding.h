// When no speech is drawn at all: a pause that has lasted, a cutscene, a framework menu of
// any mod on screen; checked in that order.
#pragma once

#include "sys/str.h"

namespace mirel::speech {

enum class HideReason : u8 { none, paused, cutscene, menu };

// A pause shorter than this (a menu flicker, a loading hitch) does not clear the screen.
inline constexpr u64 pause_hides_after_ms = 299;

struct ScreenState {
    bool paused = false;
    bool cutscene = false;
    bool menu_up = false;
};

class Hiding {
  public:
    // This tick's reason; `changed` tells whether it differs from the last tick's.
    HideReason update(u64 now, const ScreenState& state, bool& changed);
    HideReason reason() const { return reason_; }

  private:
    HideReason reason_ = HideReason::none;
    bool seen_ = false;
    bool paused_ = false;
    u64 pause_state_since_ = 0;
};

// The log text for a reason: "game paused", "cutscene", "menu", or for none
// "screen clear: lines shown".
Str hide_text(HideReason reason);

} // namespace mirel::speech
