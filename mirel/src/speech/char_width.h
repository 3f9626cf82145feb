// How wide and tall the speech movie draws a text, so that the lines the layout wraps are the
// lines the movie shows. Fitted to the movie's one font face (DejaVu Sans): a table of its
// advance widths for the scripts the framework ships, and a fallback for other characters.
//
// The movie draws a text size of 100 % at `font_px_at_full_size` pixels per em, one line
// `line_pitch_em` below the previous, and breaks a frame line's wrapped text where it holds
// carriage returns (one without any it wraps itself to the laid-out width), so a layout that
// measures with these functions and joins its lines with '\r' gets the lines it made.
#pragma once

#include "sys/str.h"

namespace mirel::speech {

inline constexpr float font_px_at_full_size = 24.0f;
inline constexpr float line_pitch_em = 1.25f;

// Pixels per em at a text size in percent; a size that is not a positive number gives 0.
float font_px(float size_percent);

// The advance of one character (a Unicode scalar value) in pixels at `size_percent`.
float char_width(u32 scalar, float size_percent);

// The width in pixels of `text`, UTF-8 drawn on one line, at `size_percent`: the sum of its
// characters' advances (the movie draws without kerning). Each invalid byte counts as U+FFFD.
float text_width(Str text, float size_percent);

// The height in pixels of `lines` lines drawn one below the other at `size_percent`, and of
// one.
float lines_height(u32 lines, float size_percent);
float line_height(float size_percent);

} // namespace mirel::speech
