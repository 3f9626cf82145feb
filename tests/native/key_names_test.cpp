// Key names, binding lists, hotkey display and matching against a keyboard snapshot.
#include "module_fixture.h"

#include "keys/names.h"

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

constexpr KeyId k_enter = 2, k_shift = 3, k_ctrl = 4, k_alt = 5, k_page_down = 11;
constexpr KeyId k_a = 30, k_numpad5 = 61, k_numpad_multiply = 66, k_f5 = 75, k_f9 = 79;
constexpr KeyId k_escape = 8, k_zero = 20, k_period = 85;

std::string text(Str s) {
    return std::string(s.data(), s.size());
}

class KeyNamesTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

struct ParseCase {
    const char* value;
    std::vector<Hotkey> expected;
};

TEST_F(KeyNamesTest, ParsesBindingLists) {
    const ParseCase cases[] = {
        {"ctrl+f5", {{true, false, false, k_f5}}},
        {"CTRL + F5", {{true, false, false, k_f5}}},
        {"F5+Control", {{true, false, false, k_f5}}},
        {"Ctrl+Ctrl+F5", {{true, false, false, k_f5}}},
        {"alt+F5+shift+ctrl", {{true, true, true, k_f5}}},
        {"Return", {{false, false, false, k_enter}}},
        {"Num5", {{false, false, false, k_numpad5}}},
        {"PgDn", {{false, false, false, k_page_down}}},
        {"numpadstar", {{false, false, false, k_numpad_multiply}}},
        {"esc", {{false, false, false, k_escape}}},
        {"0", {{false, false, false, k_zero}}},
        {"Period", {{false, false, false, k_period}}},
        {"Shift", {{false, true, false, k_shift}}},
        {"Control", {{true, false, false, k_ctrl}}},
        {"alt+alt", {{false, false, true, k_alt}}},
        {"F5, Ctrl+F9 ,a",
         {{false, false, false, k_f5}, {true, false, false, k_f9}, {false, false, false, k_a}}},
        {"\t F5 \n", {{false, false, false, k_f5}}},
        {" UnBound ", {}},
        {"NONE", {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.value);
        Result<Vec<Hotkey>, BindingError> parsed = keys::parse_bindings(Str::from_cstr(c.value));
        ASSERT_TRUE(parsed.ok()) << text(binding_error_text(parsed.error()));
        const Vec<Hotkey>& out = parsed.value();
        ASSERT_EQ(out.size(), c.expected.size());
        for (usize i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.expected[i]) << "hotkey " << i;
    }
}

TEST_F(KeyNamesTest, RejectsBadBindingsWithTheFirstError) {
    const std::pair<const char*, BindingError> cases[] = {
        {"ctrl-f5", BindingError::UnknownKey},
        {"Ctrl+", BindingError::UnknownKey},
        {"Ctrl++F5", BindingError::UnknownKey},
        {"+F5", BindingError::UnknownKey},
        {"none, F5", BindingError::UnknownKey},
        {"unbound+F5", BindingError::UnknownKey},
        {"F13", BindingError::UnknownKey},
        // Only ASCII letters fold: the Kelvin sign is not K.
        {"\xE2\x84\xAA", BindingError::UnknownKey},
        {"Ctrl+Alt", BindingError::NotOneKey},
        {"Ctrl+Shift+Alt", BindingError::NotOneKey},
        {"F5+F6", BindingError::NotOneKey},
        {"F5+F5", BindingError::NotOneKey},
        {"F5,", BindingError::Empty},
        {",F5", BindingError::Empty},
        {"F5, ,F6", BindingError::Empty},
        {"", BindingError::Empty},
        {"   ", BindingError::Empty},
        // Combinations are read in order and the first error wins.
        {"F5+F6, nope", BindingError::NotOneKey},
        {"nope, F5+F6", BindingError::UnknownKey},
        {"F5, , nope", BindingError::Empty},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        Result<Vec<Hotkey>, BindingError> parsed = keys::parse_bindings(Str::from_cstr(value));
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error(), expected);
    }
}

TEST_F(KeyNamesTest, ErrorTexts) {
    EXPECT_EQ(text(binding_error_text(BindingError::Empty)), "empty key binding");
    EXPECT_EQ(text(binding_error_text(BindingError::UnknownKey)), "unknown key name");
    EXPECT_EQ(text(binding_error_text(BindingError::NotOneKey)),
              "a binding is modifiers plus exactly one key, e.g. Ctrl+F5");
}

TEST_F(KeyNamesTest, DisplaysModifiersInFixedOrderWithoutRepeatingTheKey) {
    const std::pair<Hotkey, const char*> cases[] = {
        {{true, true, false, k_f5}, "Ctrl+Shift+F5"},
        {{true, true, true, k_f5}, "Ctrl+Shift+Alt+F5"},
        {{false, false, true, k_a}, "Alt+A"},
        {{false, false, false, 80}, "F10"},
        {{true, false, false, k_ctrl}, "Ctrl"},
        {{true, true, false, k_shift}, "Ctrl+Shift"},
        {{false, true, true, k_alt}, "Shift+Alt"},
        {{false, false, false, k_enter}, "Enter"},
    };
    for (const auto& [hotkey, expected] : cases) {
        EXPECT_EQ(text(keys::display_hotkey(hotkey)), expected);
        String appended("keys: ");
        keys::append_hotkey(appended, hotkey);
        EXPECT_EQ(text(appended), std::string("keys: ") + expected);
    }
}

TEST_F(KeyNamesTest, VirtualKeysOfTheTable) {
    const std::pair<KeyId, u8> cases[] = {
        {0, 0x08},        {k_enter, 0x0D}, {k_shift, 0x10}, {k_ctrl, 0x11}, {k_alt, 0x12},
        {k_escape, 0x1B}, {19, 0x2E},      {k_zero, 0x30},  {29, 0x39},     {k_a, 0x41},
        {55, 0x5A},       {56, 0x60},      {65, 0x69},      {67, 0x6B},     {68, 0x6D},
        {70, 0x6F},       {71, 0x70},      {82, 0x7B},      {83, 0xBC},     {k_period, 0xBE},
    };
    for (const auto& [key, vk] : cases) EXPECT_EQ(keys::virtual_key(key), vk) << int(key);
}

// Every name and alias must be unique (case ignored) or parsing would pick the wrong key;
// every name and every hotkey display must read back as the same thing.
TEST_F(KeyNamesTest, EveryKeyRoundTrips) {
    std::set<std::string> names;
    std::set<u8> vks;
    for (usize i = 0; i < key_count; ++i) {
        KeyId key = KeyId(i);
        SCOPED_TRACE(text(keys::key_name(key)));
        EXPECT_TRUE(vks.insert(keys::virtual_key(key)).second);
        for (Str name : {keys::key_name(key), keys::key_alias(key)}) {
            if (name.empty()) continue;
            std::string lower;
            for (char c : name) lower += ascii_lower(c);
            EXPECT_TRUE(names.insert(lower).second) << lower;
            Optional<KeyId> found = keys::find_key(name);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found.value(), key);
        }
        // The parser gives a modifier key only alone, with just its own flag.
        const bool modifier = key == k_ctrl || key == k_shift || key == k_alt;
        for (int mods = 0; mods < (modifier ? 1 : 8); ++mods) {
            Hotkey hotkey{(mods & 1) != 0 || key == k_ctrl, (mods & 2) != 0 || key == k_shift,
                          (mods & 4) != 0 || key == k_alt, key};
            String shown = keys::display_hotkey(hotkey);
            Result<Vec<Hotkey>, BindingError> back = keys::parse_bindings(shown);
            ASSERT_TRUE(back.ok()) << text(shown);
            ASSERT_EQ(back.value().size(), 1u);
            EXPECT_EQ(back.value()[0], hotkey) << text(shown);
        }
    }
    EXPECT_EQ(names.size(), 86u + 22u); // 22 keys have an alias
    EXPECT_FALSE(keys::find_key("").has_value());
}

struct MatchCase {
    const char* what;
    Hotkey hotkey;
    std::vector<std::pair<u8, u8>> snapshot; // virtual key, state byte
    bool down;
};

// The constants a mod names its default hotkeys with are the keys the player's names give.
TEST_F(KeyNamesTest, KeyConstantsAreTheKeysTheirNamesBind) {
    const std::pair<Hotkey, const char*> cases[] = {
        {keys::F7, "F7"},
        {keys::F12, "F12"},
        {keys::M, "M"},
        {keys::A, "A"},
        {keys::Z, "Z"},
        {keys::Digit0, "0"},
        {keys::Digit9, "9"},
        {keys::Numpad0, "Numpad0"},
        {keys::NumpadDivide, "NumpadDivide"},
        {keys::Enter, "Enter"},
        {keys::Escape, "Escape"},
        {keys::Delete, "Delete"},
        {keys::Period, "Period"},
        {keys::ctrl(keys::M), "Ctrl+M"},
        {keys::ctrl(keys::shift(keys::F5)), "Ctrl+Shift+F5"},
        {keys::alt(keys::Space), "Alt+Space"},
    };
    for (const auto& [hotkey, name] : cases) {
        SCOPED_TRACE(name);
        Result<Vec<Hotkey>, BindingError> parsed = keys::parse_bindings(Str::from_cstr(name));
        ASSERT_TRUE(parsed);
        ASSERT_EQ(parsed.value().size(), 1u);
        EXPECT_EQ(parsed.value()[0], hotkey);
    }
}

TEST_F(KeyNamesTest, MatchesSnapshotsWithExactModifiers) {
    const Hotkey ctrl_f5{true, false, false, k_f5};
    const Hotkey f5{false, false, false, k_f5};
    const Hotkey shift_alone{false, true, false, k_shift};
    const MatchCase cases[] = {
        {"generic ctrl", ctrl_f5, {{0x11, 0x80}, {0x74, 0x80}}, true},
        {"left ctrl", ctrl_f5, {{0xA2, 0x80}, {0x74, 0x80}}, true},
        {"right ctrl", ctrl_f5, {{0xA3, 0x81}, {0x74, 0xFF}}, true},
        {"no ctrl", ctrl_f5, {{0x74, 0x80}}, false},
        {"ctrl, no key", ctrl_f5, {{0x11, 0x80}}, false},
        {"extra shift", ctrl_f5, {{0x11, 0x80}, {0x74, 0x80}, {0xA0, 0x80}}, false},
        {"plain key", f5, {{0x74, 0x80}}, true},
        {"extra left alt", f5, {{0x74, 0x80}, {0xA4, 0x80}}, false},
        {"extra right ctrl", f5, {{0x74, 0x80}, {0xA3, 0x80}}, false},
        {"low bits are not down", f5, {{0x74, 0x7F}}, false},
        {"toggle bit is not down", f5, {{0x74, 0x01}}, false},
        {"shift alone, right shift", shift_alone, {{0xA1, 0x80}}, true},
        {"shift alone, generic", shift_alone, {{0x10, 0x80}}, true},
        {"shift alone with ctrl", shift_alone, {{0x10, 0x80}, {0x11, 0x80}}, false},
        {"shift alone with alt", shift_alone, {{0xA0, 0x80}, {0xA5, 0x80}}, false},
        {"shift alone, nothing", shift_alone, {}, false},
        {"ctrl alone", {true, false, false, k_ctrl}, {{0xA2, 0x80}}, true},
        {"alt alone", {false, false, true, k_alt}, {{0xA5, 0x80}}, true},
        {"ctrl key without its flag", {false, false, false, k_ctrl}, {{0xA2, 0x80}}, true},
        {"ctrl+shift on shift", {true, true, false, k_shift}, {{0xA2, 0x80}, {0xA1, 0x80}}, true},
        {"ctrl+shift on shift, ctrl up", {true, true, false, k_shift}, {{0xA1, 0x80}}, false},
        {"period", {false, false, false, k_period}, {{0xBE, 0x80}}, true},
        {"other key", f5, {{0x75, 0x80}}, false},
    };
    for (const MatchCase& c : cases) {
        std::array<u8, 256> snapshot{};
        for (auto [vk, state] : c.snapshot) snapshot[vk] = state;
        EXPECT_EQ(keys::hotkey_down(c.hotkey, snapshot.data()), c.down) << c.what;
    }
}

} // namespace
} // namespace mirel::testing
