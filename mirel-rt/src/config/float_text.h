// Floats as the shortest decimal text that reads back to the same float.
#pragma once

#include "sys/string.h"

namespace mirel::config {

// Appends `value` with the fewest significant digits for which `parse_float` gives back the
// same bits, the closest such text when several have that many. Written as a script engine
// writes numbers: plain digits for magnitudes from 1e-6 up to 1e21, else with an exponent
// ("1.5e-7", "3e+38"); "-0", "Infinity", "-Infinity", "NaN".
void append_shortest(String& out, float value);

} // namespace mirel::config
