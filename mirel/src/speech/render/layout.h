// Speech text to drawn lines: white space evened out, the label line, words wrapped to the
// layout width at the text size and cut at the line limit with "…".
#pragma once

#include "sys/string.h"

namespace mirel::speech {

// Pixels of a UTF-8 text and of one line at a text size in percent (100: the movie's own
// size); the estimate must fit the movie's font.
struct TextMetrics {
    float (*width)(Str text, float size_percent);
    float (*line_height)(float size_percent);
};

// Room kept free inside the layout width (the bubble's or the strip's margins).
inline constexpr float layout_margin_px = 20.0f;
// A bubble draws its label on a line of its own at this share of the text size; a subtitle
// puts it before its first line, followed by `subtitle_label_end`.
inline constexpr float bubble_label_scale = 0.85f;
inline constexpr Str subtitle_label_end = ": ";
inline constexpr Str ellipsis = "\xE2\x80\xA6";
// Joins the wrapped lines in the frame text, where tabs and line feeds separate fields and
// items.
inline constexpr char wrapped_line_break = '\r';

// `text` with every run of Unicode white space made one space and none at either end. Other
// control characters go (a NUL would end the text for the game) and invalid UTF-8 becomes
// U+FFFD, so that what reaches the movie is always one clean line.
void append_even_spaced(String& out, Str text);
// The glyph, a space and the label, or whichever of the two there is; both evened out.
void append_label_line(String& out, Str glyph, Str label);

struct LaidOut {
    String text; // the lines joined by `wrapped_line_break`
    String label;
    u32 lines = 0;
    float width = 0;  // the widest line, the label's included
    float height = 0; // every line at the size, the label's included
};

struct LayoutBox {
    float width_px = 0;
    u32 max_lines = 0;
    bool label_inline = false;
};
inline constexpr LayoutBox bubble_box{360.0f, 4, false};
inline constexpr LayoutBox subtitle_box{900.0f, 2, true};

// `text` and `label_line` as laid out by the two above. A word wider than a whole line is
// broken between characters; a label too long for one line is cut with "…". An inline label
// takes its room from the first line; a bubble's adds a line of its own.
void lay_out(LaidOut& out, Str text, Str label_line, u32 size_percent, LayoutBox box,
             const TextMetrics& metrics);

} // namespace mirel::speech
