// How a line is drawn, decided once at its first evaluation from the `mode` setting, the
// line's own wish and whether its ped can be seen then.
#pragma once

#include "settings/runtime_settings.h"
#include "speech/line_draw.h"

namespace mirel::speech {

// A line's `display` wish: 1 asks for a bubble, 2 for a subtitle; 0 and 3 leave it to the
// setting.
inline constexpr u8 display_bubble = 1;
inline constexpr u8 display_subtitle = 2;

// `visible`: on screen, within the `distance` setting and not covered.
DrawMode decide_mode(SpeechMode setting, u8 display, u8 priority, bool visible);

Str mode_name(DrawMode mode);

} // namespace mirel::speech
