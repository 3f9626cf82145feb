/*
 * Picks each tick's reason for hiding speech by timing how long the pause state has held, and
 * remembers the last reason to report changes.
 */
#include "speech/render/hiding.h"

namespace mirel::speech {

HideReason Hiding::update(u64 now, const ScreenState& state, bool& changed) {
    // The clock restarts whenever the pause flag flips: a pause first seen at 1000 hides from
    // 1300, as 299 ms held is not yet enough.
    if (!seen_ || state.paused != paused_) {
        seen_ = true;
        paused_ = state.paused;
        pause_state_since_ = now;
    }
    u64 held = now > pause_state_since_ ? now - pause_state_since_ : 0;
    HideReason reason = HideReason::none;
    if (paused_ && held > pause_hides_after_ms)
        reason = HideReason::paused;
    else if (state.cutscene)
        reason = HideReason::cutscene;
    else if (state.menu_up)
        reason = HideReason::menu;
    changed = reason != reason_;
    reason_ = reason;
    return reason;
}

Str hide_text(HideReason reason) {
    switch (reason) {
    case HideReason::none:
        return "screen clear: lines shown";
    case HideReason::paused:
        return "game paused";
    case HideReason::cutscene:
        return "cutscene";
    case HideReason::menu:
        return "menu";
    }
    return "screen clear: lines shown";
}

} // namespace mirel::speech
