/*
 * Picks a draw mode from the setting, the line's wish, its priority and whether its ped is
 * visible. A setting of Subtitles or Bubbles overrides the wish, which counts under Auto only.
 */
#include "speech/render/draw_mode.h"

namespace mirel::speech {
namespace {

// An ambient line (priority 0) of an unseen ped is hidden; with priority 1 it still becomes a
// subtitle.
DrawMode as_subtitles(u8 priority, bool visible) {
    return visible || priority > 0 ? DrawMode::Subtitle : DrawMode::Hidden;
}

DrawMode as_bubbles(bool visible) {
    return visible ? DrawMode::Bubble : DrawMode::Hidden;
}

} // namespace

DrawMode decide_mode(SpeechMode setting, u8 display, u8 priority, bool visible) {
    switch (setting) {
    case SpeechMode::Subtitles:
        return as_subtitles(priority, visible);
    case SpeechMode::Bubbles:
        return as_bubbles(visible);
    case SpeechMode::Auto:
        break;
    }
    if (display == display_subtitle) return as_subtitles(priority, visible);
    if (display == display_bubble) return as_bubbles(visible);
    if (visible) return DrawMode::Bubble;
    return priority > 0 ? DrawMode::Subtitle : DrawMode::Hidden;
}

Str mode_name(DrawMode mode) {
    switch (mode) {
    case DrawMode::Undecided:
        return "undecided";
    case DrawMode::Bubble:
        return "Bubble";
    case DrawMode::Subtitle:
        return "Subtitle";
    case DrawMode::Hidden:
        return "Hidden";
    }
    // Reached only by a value outside the enumerators.
    return "undecided";
}

} // namespace mirel::speech
