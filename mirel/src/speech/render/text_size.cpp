/*
 * Turns distance and scale factors into a text size that moves in coarse steps.
 */
#include "speech/render/text_size.h"

#include "speech/render/frame_text.h"

namespace mirel::speech {
namespace {

constexpr float near_m = 8, middle_m = 16;
constexpr float middle_band = 0.875f, far_band = 0.75f;
constexpr float steps_per_unit = 20, percent_per_step = 5;

} // namespace

float distance_band(float distance) {
    if (distance < near_m) return 1;
    if (distance < middle_m) return middle_band;
    return far_band;
}

u32 text_size_percent(float screen_scale, float line_factor, float setting_factor, float band) {
    float steps = screen_scale * line_factor * setting_factor * band * steps_per_unit;
    // Rounds halves away from zero: factors of 1 with band 0.875 give 17.5 steps, so 18, and 90
    // percent.
    i64 rounded = i64(saturating_int(steps + (steps < 0 ? -0.5f : 0.5f)));
    i64 percent = rounded * i64(percent_per_step);
    // Clamping while still signed turns a negative result into 25 before the cast to u32.
    if (percent < least_text_size) return least_text_size;
    if (percent > most_text_size) return most_text_size;
    return u32(percent);
}

} // namespace mirel::speech
