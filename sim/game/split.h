// A text cut at every separator: n separators give n + 1 parts, empty ones included.
#pragma once

#include <string>
#include <vector>

namespace sim::game {

inline std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

} // namespace sim::game
