#include "scenario/input_names.h"

#include <array>

namespace sim::scenario {
namespace {

struct KeyName {
    const char* name;
    const char* alias;
    std::uint8_t vk;
};

// The runtime's key table, in its order; digits, letters, numpad digits and F-keys are
// generated below.
constexpr KeyName named_keys[] = {
    {"Backspace", nullptr, 0x08},
    {"Tab", nullptr, 0x09},
    {"Enter", "Return", 0x0D},
    {"Shift", nullptr, 0x10},
    {"Ctrl", "Control", 0x11},
    {"Alt", nullptr, 0x12},
    {"Pause", nullptr, 0x13},
    {"CapsLock", nullptr, 0x14},
    {"Escape", "Esc", 0x1B},
    {"Space", nullptr, 0x20},
    {"PageUp", "PgUp", 0x21},
    {"PageDown", "PgDn", 0x22},
    {"End", nullptr, 0x23},
    {"Home", nullptr, 0x24},
    {"Left", nullptr, 0x25},
    {"Up", nullptr, 0x26},
    {"Right", nullptr, 0x27},
    {"Down", nullptr, 0x28},
    {"Insert", "Ins", 0x2D},
    {"Delete", "Del", 0x2E},
    {"NumpadMultiply", "NumpadStar", 0x6A},
    {"NumpadAdd", "NumpadPlus", 0x6B},
    {"NumpadSubtract", "NumpadMinus", 0x6D},
    {"NumpadDecimal", "NumpadDot", 0x6E},
    {"NumpadDivide", "NumpadSlash", 0x6F},
    {"Comma", nullptr, 0xBC},
    {"Minus", nullptr, 0xBD},
    {"Period", nullptr, 0xBE},
};

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A decimal number of one or two digits after `prefix`, within [low, high].
std::optional<int> numbered(std::string_view name, std::string_view prefix, int low, int high) {
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 2) return std::nullopt;
    if (!same_name(name.substr(0, prefix.size()), prefix)) return std::nullopt;
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < low || n > high || (name.size() == prefix.size() + 2 && name[prefix.size()] == '0'))
        return std::nullopt;
    return n;
}

std::optional<std::uint8_t> one_key(std::string_view name) {
    for (const KeyName& k : named_keys)
        if (same_name(name, k.name) || (k.alias && same_name(name, k.alias))) return k.vk;
    if (name.size() == 1) {
        char c = lower(name[0]);
        if (c >= '0' && c <= '9') return std::uint8_t(c);
        if (c >= 'a' && c <= 'z') return std::uint8_t(c - 'a' + 'A');
    }
    for (std::string_view prefix : {"Numpad", "Num"})
        if (auto n = numbered(name, prefix, 0, 9); n && name.size() == prefix.size() + 1)
            return std::uint8_t(0x60 + *n);
    if (auto n = numbered(name, "F", 1, 12)) return std::uint8_t(0x70 + *n - 1);
    return std::nullopt;
}

bool is_modifier(std::uint8_t vk) {
    return vk == 0x10 || vk == 0x11 || vk == 0x12;
}

// Which bit stands for which button: in the game's controller word, and in GameInput's.
struct PadName {
    const char* names;            // the names of one button, separated by '|'
    std::uint32_t bit;            // in the game's button word
    std::uint32_t game_input_bit; // in a GameInput gamepad's buttons
};
constexpr PadName pad_names[] = {
    {"View|Back|Select|Share|Create", 1u << 8, 0x2},
    {"Menu|Start|Options", 1u << 11, 0x1},
    {"DPadUp|Up|DUp", 1u << 12, 0x40},
    {"DPadDown|Down|DDown", 1u << 14, 0x80},
    {"DPadLeft|Left|DLeft", 1u << 15, 0x100},
    {"DPadRight|Right|DRight", 1u << 13, 0x200},
    {"LB|L1", 1u << 2, 0x400},
    {"RB|R1", 1u << 3, 0x800},
    {"L3|LS|LeftThumb|LeftStick", 1u << 9, 0x1000},
    {"R3|RS|RightThumb|RightStick", 1u << 10, 0x2000},
    {"A|Cross", 1u << 6, 0x4},
    {"B|Circle", 1u << 5, 0x8},
    {"X|Square", 1u << 7, 0x10},
    {"Y|Triangle", 1u << 4, 0x20},
};

// Spaces, '-' and '_' in a written button name are not part of it.
bool same_button_name(std::string_view written, std::string_view name) {
    std::size_t at = 0;
    for (char c : written) {
        if (c == ' ' || c == '-' || c == '_') continue;
        if (at >= name.size() || lower(c) != lower(name[at])) return false;
        ++at;
    }
    return at == name.size();
}

const PadName* one_button(std::string_view written) {
    for (const PadName& p : pad_names) {
        std::string_view names = p.names;
        while (!names.empty()) {
            std::size_t bar = names.find('|');
            if (same_button_name(written, names.substr(0, bar))) return &p;
            if (bar == std::string_view::npos) break;
            names.remove_prefix(bar + 1);
        }
    }
    return nullptr;
}

// Splits at '+'; every part is handed trimmed to `take`, which says whether it was good.
template <class Take>
bool for_each_part(std::string_view text, Take take) {
    while (true) {
        std::size_t plus = text.find('+');
        if (!take(trimmed(text.substr(0, plus)))) return false;
        if (plus == std::string_view::npos) return true;
        text.remove_prefix(plus + 1);
    }
}

// The buttons of `text` in the word that `bit` picks, or nothing when a part is no button.
std::optional<std::uint32_t> buttons_of(std::string_view text, std::uint32_t PadName::*bit) {
    std::uint32_t bits = 0;
    bool good = for_each_part(text, [&](std::string_view part) {
        const PadName* button = one_button(part);
        if (button) bits |= button->*bit;
        return button != nullptr;
    });
    if (!good) return std::nullopt;
    return bits;
}

} // namespace

std::vector<std::uint8_t> key_combination(std::string_view text) {
    std::vector<std::uint8_t> modifiers, keys;
    bool good = for_each_part(text, [&](std::string_view part) {
        auto vk = one_key(part);
        if (!vk) return false;
        (is_modifier(*vk) ? modifiers : keys).push_back(*vk);
        return true;
    });
    if (!good || keys.size() > 1 || (keys.empty() && modifiers.empty())) return {};
    modifiers.insert(modifiers.end(), keys.begin(), keys.end());
    return modifiers;
}

std::string_view key_name(std::uint8_t vk) {
    static constexpr std::array<const char*, 256> names = [] {
        std::array<const char*, 256> out{};
        for (const KeyName& k : named_keys) out[k.vk] = k.name;
        constexpr const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        constexpr const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
        constexpr const char* numpad[] = {"Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                          "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9"};
        constexpr const char* fkeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
        for (int i = 0; i < 10; ++i) out[0x30 + i] = digits[i];
        for (int i = 0; i < 26; ++i) out[0x41 + i] = letters[i];
        for (int i = 0; i < 10; ++i) out[0x60 + i] = numpad[i];
        for (int i = 0; i < 12; ++i) out[0x70 + i] = fkeys[i];
        return out;
    }();
    return names[vk] ? names[vk] : "?";
}

std::optional<std::uint32_t> pad_buttons(std::string_view text) {
    return buttons_of(text, &PadName::bit);
}

std::optional<std::uint32_t> game_input_buttons(std::string_view text) {
    return buttons_of(text, &PadName::game_input_bit);
}

} // namespace sim::scenario
