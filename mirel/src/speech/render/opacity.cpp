/*
 * Computes opacities as pure functions; the caller keeps the shown value and passes it back to
 * approach().
 */
#include "speech/render/opacity.h"

namespace mirel::speech {
namespace {

// Not-a-number fails both comparisons and becomes 0.
float unit(float v) {
    return v > 1 ? 1 : (v > 0 ? v : 0);
}

} // namespace

float time_opacity(u64 now, u64 start, u64 end) {
    // A difference that would be negative counts as 0.
    float in = float(now > start ? now - start : 0) / float(fade_in_ms);
    // 100 ms after the start and 100 ms before the end, 0.67 and 0.25 give 0.25.
    float out = float(end > now ? end - now : 0) / float(fade_out_ms);
    return unit(in < out ? in : out);
}

float distance_opacity(float distance, float max_distance, bool covered, bool on_screen) {
    if (covered || !on_screen) return 0;
    float from = fade_from_share * max_distance;
    if (distance <= from) return 1;
    if (!(distance < max_distance)) return 0;
    // With a maximum of 20 the fade starts at 16, so 18 gives 0.5.
    return unit((max_distance - distance) / (max_distance - from));
}

float approach(float shown, float target, u64 elapsed_ms) {
    u64 counted = elapsed_ms < opacity_step_most_ms ? elapsed_ms : opacity_step_most_ms;
    // A 16 ms tick allows a step of 0.064.
    float step = opacity_step_per_ms * float(counted);
    if (target > shown) return shown + step < target ? shown + step : target;
    return shown - step > target ? shown - step : target;
}

} // namespace mirel::speech
