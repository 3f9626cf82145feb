/*
 * Supplies the layout's two measuring functions from the speech character widths, taking the line
 * pitch as the height of one line.
 */
#include "speech/render/movie_metrics.h"

#include "speech/char_width.h"

namespace mirel::speech {
namespace {

float movie_width(Str text, float size_percent) {
    return text_width(text, size_percent);
}

float movie_line_pitch(float size_percent) {
    return lines_height(1, size_percent);
}

} // namespace

TextMetrics movie_text_metrics() {
    return TextMetrics{movie_width, movie_line_pitch};
}

} // namespace mirel::speech
