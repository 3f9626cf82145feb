/*
 * Turns key names into key ids and binding text into hotkeys, writes hotkeys back as text, and
 * tests them against a keyboard snapshot. A key id is a row index of one constant table, which
 * ties its name, alias and virtual-key code together. Binding text is split at commas, each
 * combination at plus signs, and each part is looked up by name; the first error ends the parse.
 * The tables are constant and no state is kept between calls, so the functions need no set order.
 */
#include "keys/names.h"

#include "sys/utf8.h"

namespace mirel {

namespace {

struct KeyRow {
    Str name;
    Str alias; // empty when the key has none
    u8 vk;
};

// Row order is the key id: find_key returns the index, and key_ctrl, key_shift and key_alt are
// compared with it. Moving or inserting a row renumbers the keys after it.
constexpr KeyRow key_table[key_count] = {
    {"Backspace", "", 0x08},
    {"Tab", "", 0x09},
    {"Enter", "Return", 0x0D},
    {"Shift", "", 0x10},
    {"Ctrl", "Control", 0x11},
    {"Alt", "", 0x12},
    {"Pause", "", 0x13},
    {"CapsLock", "", 0x14},
    {"Escape", "Esc", 0x1B},
    {"Space", "", 0x20},
    {"PageUp", "PgUp", 0x21},
    {"PageDown", "PgDn", 0x22},
    {"End", "", 0x23},
    {"Home", "", 0x24},
    {"Left", "", 0x25},
    {"Up", "", 0x26},
    {"Right", "", 0x27},
    {"Down", "", 0x28},
    {"Insert", "Ins", 0x2D},
    {"Delete", "Del", 0x2E},
    {"0", "", 0x30},
    {"1", "", 0x31},
    {"2", "", 0x32},
    {"3", "", 0x33},
    {"4", "", 0x34},
    {"5", "", 0x35},
    {"6", "", 0x36},
    {"7", "", 0x37},
    {"8", "", 0x38},
    {"9", "", 0x39},
    {"A", "", 0x41},
    {"B", "", 0x42},
    {"C", "", 0x43},
    {"D", "", 0x44},
    {"E", "", 0x45},
    {"F", "", 0x46},
    {"G", "", 0x47},
    {"H", "", 0x48},
    {"I", "", 0x49},
    {"J", "", 0x4A},
    {"K", "", 0x4B},
    {"L", "", 0x4C},
    {"M", "", 0x4D},
    {"N", "", 0x4E},
    {"O", "", 0x4F},
    {"P", "", 0x50},
    {"Q", "", 0x51},
    {"R", "", 0x52},
    {"S", "", 0x53},
    {"T", "", 0x54},
    {"U", "", 0x55},
    {"V", "", 0x56},
    {"W", "", 0x57},
    {"X", "", 0x58},
    {"Y", "", 0x59},
    {"Z", "", 0x5A},
    {"Numpad0", "Num0", 0x60},
    {"Numpad1", "Num1", 0x61},
    {"Numpad2", "Num2", 0x62},
    {"Numpad3", "Num3", 0x63},
    {"Numpad4", "Num4", 0x64},
    {"Numpad5", "Num5", 0x65},
    {"Numpad6", "Num6", 0x66},
    {"Numpad7", "Num7", 0x67},
    {"Numpad8", "Num8", 0x68},
    {"Numpad9", "Num9", 0x69},
    {"NumpadMultiply", "NumpadStar", 0x6A},
    {"NumpadAdd", "NumpadPlus", 0x6B},
    {"NumpadSubtract", "NumpadMinus", 0x6D},
    {"NumpadDecimal", "NumpadDot", 0x6E},
    {"NumpadDivide", "NumpadSlash", 0x6F},
    {"F1", "", 0x70},
    {"F2", "", 0x71},
    {"F3", "", 0x72},
    {"F4", "", 0x73},
    {"F5", "", 0x74},
    {"F6", "", 0x75},
    {"F7", "", 0x76},
    {"F8", "", 0x77},
    {"F9", "", 0x78},
    {"F10", "", 0x79},
    {"F11", "", 0x7A},
    {"F12", "", 0x7B},
    {"Comma", "", 0xBC},
    {"Minus", "", 0xBD},
    {"Period", "", 0xBE},
};

struct TableCodes {
    u8 codes[key_count];
    // Four 64-bit words give the 256 bits that a u8 code can select, so no code falls outside.
    u64 present[4]; // one bit per virtual key
};

constexpr TableCodes table_codes() {
    TableCodes out = {};
    for (usize i = 0; i < key_count; ++i) {
        u8 vk = key_table[i].vk;
        out.codes[i] = vk;
        // Code 0x70 (112) sets bit 48 of word 1. The one is widened before the shift because bit
        // numbers reach 63.
        out.present[vk / 64] |= u64(1) << (vk % 64);
    }
    return out;
}

// Built at compile time, so lookups work even before dynamic initialisers have run.
constinit const TableCodes key_table_codes = table_codes();

// Indexed by the value of BindingError, so the order here must follow the enum.
constexpr Str binding_error_texts[] = {
    "empty key binding",
    "unknown key name",
    "a binding is modifiers plus exactly one key, e.g. Ctrl+F5",
};

bool is_down(const u8 snapshot[256], u8 vk) {
    return (snapshot[vk] & 0x80) != 0;
}

// A modifier counts as down when its general, left or right code is down, since a snapshot may
// have only one of them set.
bool any_down(const u8 snapshot[256], const u8 (&codes)[3]) {
    return is_down(snapshot, codes[0]) || is_down(snapshot, codes[1]) ||
           is_down(snapshot, codes[2]);
}

// One combination such as "Ctrl + F5", already split from its list.
Result<Hotkey, BindingError> parse_combination(Str text) {
    Str combination = utf8::trim(text);
    // Reached for blank text and for a blank list entry, so "F5,,F9" and "F5," both fail here.
    if (combination.empty()) return BindingError::Empty;
    Hotkey hotkey;
    bool has_key = false;
    usize start = 0;
    for (;;) {
        usize plus = combination.find('+', start);
        Str part =
            utf8::trim(combination.substr(start, plus == Str::npos ? Str::npos : plus - start));
        // An empty part ("Ctrl+", "Ctrl++F5") matches no name.
        Optional<KeyId> found = keys::find_key(part);
        if (!found) return BindingError::UnknownKey;
        KeyId key = found.value();
        // Modifiers only set flags, so their place and repetition don't matter: "F5+Ctrl" and
        // "Ctrl+Ctrl+F5" both give the hotkey of "Ctrl+F5".
        if (key == keys::key_ctrl) {
            hotkey.ctrl = true;
        } else if (key == keys::key_shift) {
            hotkey.shift = true;
        } else if (key == keys::key_alt) {
            hotkey.alt = true;
        } else if (has_key) {
            // A second ordinary key ends the parse at once, even the same one again; in
            // "F5+F9+Foo" the unknown name is never looked up.
            return BindingError::NotOneKey;
        } else {
            hotkey.key = key;
            has_key = true;
        }
        if (plus == Str::npos) break;
        start = plus + 1;
    }
    if (!has_key) {
        // A lone modifier is a key of its own ("Ctrl" alone); two or more name no key.
        int modifiers = int(hotkey.ctrl) + int(hotkey.shift) + int(hotkey.alt);
        // Flags are counted, not parts: "Ctrl+Ctrl" counts 1 and passes, "Ctrl+Shift" counts 2 and
        // fails.
        if (modifiers != 1) return BindingError::NotOneKey;
        // The flag stays set beside the key, the same form that with_own_modifier produces.
        hotkey.key = hotkey.ctrl ? keys::key_ctrl : hotkey.shift ? keys::key_shift : keys::key_alt;
    }
    return hotkey;
}

} // namespace

Str binding_error_text(BindingError error) {
    auto index = static_cast<usize>(error);
    MIREL_CHECK(index < sizeof(binding_error_texts) / sizeof(binding_error_texts[0]),
                "binding error out of range");
    return binding_error_texts[index];
}

namespace keys {

const u8* table_virtual_keys() {
    return key_table_codes.codes;
}

bool in_key_table(u8 vk) {
    return (key_table_codes.present[vk / 64] >> (vk % 64)) & 1;
}

Str key_name(KeyId key) {
    MIREL_CHECK(key < key_count, "key id out of range");
    return key_table[key].name;
}

u8 virtual_key(KeyId key) {
    MIREL_CHECK(key < key_count, "key id out of range");
    return key_table[key].vk;
}

Str key_alias(KeyId key) {
    MIREL_CHECK(key < key_count, "key id out of range");
    return key_table[key].alias;
}

// Scans the table in order and returns the first row whose name or alias equals the whole text.
// Inner spaces are not skipped, so "Page Up" finds nothing.
Optional<KeyId> find_key(Str name) {
    if (name.empty()) return {};
    for (usize i = 0; i < key_count; ++i) {
        const KeyRow& row = key_table[i];
        if (equals_ignore_ascii_case(name, row.name) ||
            (!row.alias.empty() && equals_ignore_ascii_case(name, row.alias)))
            return KeyId(i);
    }
    return {};
}

Result<Vec<Hotkey>, BindingError> parse_bindings(Str text) {
    Str value = utf8::trim(text);
    Vec<Hotkey> parsed;
    // The words count only as the whole text and give a successful empty list. In "none, F5" the
    // first entry is looked up as a key and fails as unknown.
    if (equals_ignore_ascii_case(value, "none") || equals_ignore_ascii_case(value, "unbound"))
        return parsed;
    usize start = 0;
    for (;;) {
        usize comma = value.find(',', start);
        // An error leaves the function here, so entries already parsed are not returned. Repeated
        // combinations are kept as separate entries.
        parsed.push(MIREL_TRY(parse_combination(
            value.substr(start, comma == Str::npos ? Str::npos : comma - start))));
        if (comma == Str::npos) break;
        start = comma + 1;
    }
    return parsed;
}

void append_hotkey(String& out, const Hotkey& hotkey) {
    // The key's own flag is left out, so a lone Ctrl prints "Ctrl" and not "Ctrl+Ctrl". The fixed
    // order makes "Shift+Ctrl+F5" print as "Ctrl+Shift+F5".
    if (hotkey.ctrl && hotkey.key != key_ctrl) out.append("Ctrl+");
    if (hotkey.shift && hotkey.key != key_shift) out.append("Shift+");
    if (hotkey.alt && hotkey.key != key_alt) out.append("Alt+");
    out.append(key_name(hotkey.key));
}

String display_hotkey(const Hotkey& hotkey) {
    String out;
    append_hotkey(out, hotkey);
    return out;
}

bool hotkey_down(const Hotkey& hotkey, const u8 snapshot[256]) {
    bool ctrl = any_down(snapshot, ctrl_codes);
    bool shift = any_down(snapshot, shift_codes);
    bool alt = any_down(snapshot, alt_codes);
    // A modifier as the key implies its own flag, so "Shift" alone matches with Shift down
    // however the hotkey was built.
    bool want_ctrl = hotkey.ctrl || hotkey.key == key_ctrl;
    bool want_shift = hotkey.shift || hotkey.key == key_shift;
    bool want_alt = hotkey.alt || hotkey.key == key_alt;
    // A modifier key uses the combined state from above, because its own table code may read as up
    // while its left or right code is down.
    bool key_down = hotkey.key == key_ctrl    ? ctrl
                    : hotkey.key == key_shift ? shift
                    : hotkey.key == key_alt   ? alt
                                              : is_down(snapshot, virtual_key(hotkey.key));
    // Modifiers must match both ways: "Ctrl+F5" fails without Ctrl and also with Shift held as
    // well. Other ordinary keys that are down don't matter.
    return key_down && ctrl == want_ctrl && shift == want_shift && alt == want_alt;
}

} // namespace keys
} // namespace mirel
