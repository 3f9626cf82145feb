#include "scenario/terminal_keys.h"

namespace sim::scenario {
namespace {

constexpr char esc = 0x1B;

struct Sequence {
    const char* bytes; // after the escape byte
    std::uint8_t vk;
};

// What xterm, the Linux console and their kin send.
constexpr Sequence sequences[] = {
    {"[A", 0x26},   {"[B", 0x28},   {"[C", 0x27},   {"[D", 0x25},   {"OA", 0x26},   {"OB", 0x28},
    {"OC", 0x27},   {"OD", 0x25},   {"[H", 0x24},   {"[F", 0x23},   {"OH", 0x24},   {"OF", 0x23},
    {"OP", 0x70},   {"OQ", 0x71},   {"OR", 0x72},   {"OS", 0x73},   {"[[A", 0x70},  {"[[B", 0x71},
    {"[[C", 0x72},  {"[[D", 0x73},  {"[[E", 0x74},  {"[1~", 0x24},  {"[2~", 0x2D},  {"[3~", 0x2E},
    {"[4~", 0x23},  {"[5~", 0x21},  {"[6~", 0x22},  {"[11~", 0x70}, {"[12~", 0x71}, {"[13~", 0x72},
    {"[14~", 0x73}, {"[15~", 0x74}, {"[17~", 0x75}, {"[18~", 0x76}, {"[19~", 0x77}, {"[20~", 0x78},
    {"[21~", 0x79}, {"[23~", 0x7A}, {"[24~", 0x7B},
};

TerminalKey key(std::uint8_t vk, char c = 0, bool shift = false) {
    return {TerminalKey::Kind::key, vk, c, shift};
}

// A plain byte: the key that types it, or none (vk 0).
TerminalKey plain(char c) {
    if (c == '\r' || c == '\n') return key(0x0D);
    if (c == 0x7F || c == 0x08) return key(0x08);
    if (c == '\t') return key(0x09);
    if (c == 0x03) return {TerminalKey::Kind::quit, 0, 0};
    if (c >= 'a' && c <= 'z') return key(std::uint8_t(c - 'a' + 'A'), c);
    if (c >= 'A' && c <= 'Z') return key(std::uint8_t(c), c, true);
    if ((c >= '0' && c <= '9') || c == ' ') return key(std::uint8_t(c), c);
    if (c == ',') return key(0xBC, c);
    if (c == '-') return key(0xBD, c);
    if (c == '_') return key(0xBD, c, true);
    if (c == '.') return key(0xBE, c);
    if (c >= 0x20 && c < 0x7F) return {TerminalKey::Kind::text, 0, c};
    return key(0);
}

// The end of a CSI or SS3 sequence: a final byte in @..~ after the parameters.
bool ends_sequence(std::string_view s) {
    if (s.size() < 2) return false;
    if (s[0] == 'O') return true;
    if (s[0] != '[') return true;
    if (s.size() == 2 && s[1] == '[') return false; // "[[" + a letter on the Linux console
    if (s[1] == '[') return s.size() >= 3;
    char last = s.back();
    return last >= 0x40 && last <= 0x7E;
}

} // namespace

std::vector<TerminalKey> TerminalKeys::feed(std::string_view bytes) {
    std::vector<TerminalKey> out;
    pending_.append(bytes);
    std::size_t i = 0;
    while (i < pending_.size()) {
        char c = pending_[i];
        if (c != esc) {
            TerminalKey k = plain(c);
            if (k.kind != TerminalKey::Kind::key || k.vk) out.push_back(k);
            ++i;
            continue;
        }
        // An escape: a sequence, a second escape (the first was the key), or not yet known.
        std::size_t start = i + 1;
        if (start == pending_.size()) break;
        if (pending_[start] == esc) {
            out.push_back(key(0x1B));
            i = start;
            continue;
        }
        if (pending_[start] != '[' && pending_[start] != 'O') {
            out.push_back(key(0x1B)); // Alt+key arrives this way: Escape, then the key
            i = start;
            continue;
        }
        std::size_t end = start;
        while (end < pending_.size() &&
               !ends_sequence(std::string_view(pending_).substr(start, end - start + 1)))
            ++end;
        if (end == pending_.size()) break; // the rest comes with the next bytes
        std::string_view body = std::string_view(pending_).substr(start, end - start + 1);
        for (const Sequence& s : sequences)
            if (body == s.bytes) {
                out.push_back(key(s.vk));
                break;
            }
        i = end + 1; // unknown sequences are dropped whole
    }
    pending_.erase(0, i);
    return out;
}

std::vector<TerminalKey> TerminalKeys::idle() {
    std::vector<TerminalKey> out;
    if (pending_ == std::string(1, esc)) out.push_back(key(0x1B));
    pending_.clear();
    return out;
}

} // namespace sim::scenario
