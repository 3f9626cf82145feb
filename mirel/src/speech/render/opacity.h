// How strongly a line shows: its fade in and out over time, a bubble's fade with distance,
// and the shown value's bounded step towards its target.
#pragma once

#include "mirel/abi.h"

namespace mirel::speech {

inline constexpr u64 fade_in_ms = 150;
inline constexpr u64 fade_out_ms = 400;
// The shown opacity moves at most this much per millisecond, counting at most a second.
inline constexpr float opacity_step_per_ms = 0.004f;
inline constexpr u64 opacity_step_most_ms = 1000;
// Below this a bubble is not drawn.
inline constexpr float least_drawn_opacity = 0.02f;
// Bubbles start fading at this share of the `distance` setting.
inline constexpr float fade_from_share = 0.8f;

// The smaller of (now − start) / 150 and (end − now) / 400, within 0 to 1.
float time_opacity(u64 now, u64 start, u64 end);
// 1 up to 0.8 × `distance`, then falling to 0 at `distance`; 0 covered or off screen.
float distance_opacity(float distance, float max_distance, bool covered, bool on_screen);
// `shown` moved towards `target` by what `elapsed_ms` allows.
float approach(float shown, float target, u64 elapsed_ms);

} // namespace mirel::speech
