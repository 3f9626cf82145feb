// Text measures for speech tests that make widths easy to reckon by hand: every character 10 px
// wide and every line 20 px high at 100 %.
#pragma once

#include "speech/render/layout.h"
#include "sys/utf8.h"

namespace mirel::speech_test {

inline float ten_per_char(Str text, float size) {
    float chars = 0;
    for (usize pos = 0; pos < text.size();) {
        Optional<utf8::Decoded> d = utf8::decode(text, pos);
        pos += d ? d.value().length : 1;
        chars += 1;
    }
    return chars * 10.0f * size / 100.0f;
}

inline float twenty_high(float size) {
    return 20.0f * size / 100.0f;
}

inline constexpr speech::TextMetrics even_metrics{ten_per_char, twenty_high};

} // namespace mirel::speech_test
