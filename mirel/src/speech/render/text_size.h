// A line's text size in percent: the screen's scale, the line's and the setting's factors
// and, for bubbles, the distance band; in steps of 5, from 25 to 400.
#pragma once

#include "mirel/abi.h"

namespace mirel::speech {

inline constexpr u32 least_text_size = 25, most_text_size = 400;

// The bubble's factor for its distance: 1 below 8 m, 0.875 below 16 m, 0.75 beyond.
float distance_band(float distance);

u32 text_size_percent(float screen_scale, float line_factor, float setting_factor,
                      float band = 1.0f);

} // namespace mirel::speech
