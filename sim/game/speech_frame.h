// The speech movie's frame text as the stand-in reads it: one line per drawn item, 11 fields
// separated by tabs (kind b or s, x, y, text size %, opacity %, colour 0xRRGGBB as a decimal
// number, laid-out width, height and line count, the wrapped text, the label).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sim::game {

struct SpeechItem {
    char kind = 'b'; // 'b' bubble, 's' subtitle
    std::int64_t x = 0, y = 0;
    std::uint32_t size = 100;    // percent, 25 to 400
    std::uint32_t opacity = 100; // percent, 0 to 100
    std::uint32_t colour = 0xFFFFFF;
    std::uint32_t width = 0, height = 0, lines = 0;
    std::string text, label;
};

// The items of a frame (an empty text has none), or what is wrong with it, naming the line.
std::variant<std::vector<SpeechItem>, std::string> parse_speech_frame(const std::string& frame);

// One item as `print speech` shows it:
// bubble at 960,412 size 100% opacity 85% colour #FFCC00 320x48 in 2 line(s): "text" label "Bob"
std::string describe(const SpeechItem& item);

} // namespace sim::game
