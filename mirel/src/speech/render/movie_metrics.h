// The layout's measures of text as the speech movie draws it.
#pragma once

#include "speech/render/layout.h"

namespace mirel::speech {

TextMetrics movie_text_metrics();

} // namespace mirel::speech
