/*
 * Reads the text of a speech frame into items and writes an item back as one readable line. A
 * frame holds one item per line with eleven tab-separated fields, and parse_speech_frame checks
 * them from left to right. The first bad field ends the parse with a message naming the line, the
 * field and the value, and no partial list is returned.
 */
#include "game/speech_frame.h"

#include "game/split.h"

#include <charconv>
#include <cstdio>

namespace sim::game {
namespace {

// Accepts a string only if the number uses all of it. "12px" stops at the p and fails, as do an
// empty string, a leading space or plus sign, and a value too large for T.
template <typename T>
bool whole(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

// Control characters (the text's own line breaks) written as escapes, so one item stays one
// line of output.
std::string shown(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\\')
            out += "\\\\";
        else if (static_cast<unsigned char>(c) < 0x20) {
            // An escape such as \x1F takes four characters and a terminator, so eight bytes are
            // enough.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::variant<std::vector<SpeechItem>, std::string> parse_speech_frame(const std::string& frame) {
    std::vector<SpeechItem> items;
    // An empty frame is valid and means no items, not a malformed line.
    if (frame.empty()) return items;
    int number = 0;
    for (const std::string& line : split(frame, '\n')) {
        // Lines are numbered from 1 in messages.
        ++number;
        // Appended piece by piece: GCC 12 takes a chain of + for an overlapping copy.
        auto bad = [&](const char* field, const std::string& value, const char* what) {
            std::string out = "line ";
            out.append(std::to_string(number)).append(": ").append(field).append(" `");
            out.append(value).append("` ").append(what);
            return out;
        };
        std::vector<std::string> f = split(line, '\t');
        // This check has to come first, since the code below indexes f[0] to f[10] without testing
        // the size.
        if (f.size() != 11) return bad("field count", std::to_string(f.size()), "is not 11");
        SpeechItem item;
        if (f[0] != "b" && f[0] != "s") return bad("kind", f[0], "is not b or s");
        item.kind = f[0][0];
        if (!whole(f[1], item.x)) return bad("x", f[1], "is not a whole number");
        if (!whole(f[2], item.y)) return bad("y", f[2], "is not a whole number");
        // whole() runs first, so the range is tested only on a number that was really parsed; 25
        // and 400 themselves pass.
        if (!whole(f[3], item.size) || item.size < 25 || item.size > 400)
            return bad("text size", f[3], "is not 25 to 400");
        if (!whole(f[4], item.opacity) || item.opacity > 100)
            return bad("opacity", f[4], "is not 0 to 100");
        if (!whole(f[5], item.colour) || item.colour > 0xFFFFFF)
            return bad("colour", f[5], "is not 0 to 16777215");
        if (!whole(f[6], item.width)) return bad("width", f[6], "is not a whole number");
        if (!whole(f[7], item.height)) return bad("height", f[7], "is not a whole number");
        if (!whole(f[8], item.lines)) return bad("line count", f[8], "is not a whole number");
        // Text and label are taken as they are, and either may be empty.
        item.text = f[9];
        item.label = f[10];
        items.push_back(std::move(item));
    }
    return items;
}

std::string describe(const SpeechItem& item) {
    // Holds only the numeric part. The text and label are appended to the string afterwards, so
    // their length is not limited by this buffer.
    char head[160];
    std::snprintf(head, sizeof head,
                  "%s at %lld,%lld size %u%% opacity %u%% colour #%06X %ux%u in %u line(s): ",
                  item.kind == 'b' ? "bubble" : "subtitle", static_cast<long long>(item.x),
                  static_cast<long long>(item.y), item.size, item.opacity, item.colour, item.width,
                  item.height, item.lines);
    std::string out = head;
    out.append("\"").append(shown(item.text)).append("\"");
    // An empty label is left out entirely rather than shown as empty quotes.
    if (!item.label.empty()) out.append(" label \"").append(shown(item.label)).append("\"");
    return out;
}

} // namespace sim::game
