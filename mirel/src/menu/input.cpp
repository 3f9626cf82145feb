#include "menu/input.h"

#include "menu/chord_buttons.h"
#include "pad/names.h"
#include "win32/clock.h"

namespace mirel::menu {
namespace {

// A key or button read down again this soon after its last press is that press read twice.
constexpr u64 second_reading_ms = 50;
constexpr u64 first_repeat_ms = 350;
constexpr u64 repeat_every_ms = 90;
// The stick counts as a D-pad direction beyond this.
constexpr int stick_as_dpad_beyond = 16000;

using Kind = MenuInput::Kind;

constexpr MenuInput nav(Kind kind) {
    return MenuInput{kind, 0};
}
constexpr MenuInput typed(char c) {
    return MenuInput{Kind::Char, c};
}

struct KeyRow {
    u8 vk;
    Kind input;
    char character = 0; // for `Char`
    char shifted = 0;   // for `Char` while Shift is down, if it differs
};

// Besides the digits and letters.
constexpr KeyRow key_table[] = {
    {0x26, Kind::Up},             // Up
    {0x68, Kind::Up},             // Numpad8
    {0x28, Kind::Down},           // Down
    {0x62, Kind::Down},           // Numpad2
    {0x25, Kind::Left},           // Left
    {0x64, Kind::Left},           // Numpad4
    {0x27, Kind::Right},          // Right
    {0x66, Kind::Right},          // Numpad6
    {0x21, Kind::PageUp},         // PageUp
    {0x22, Kind::PageDown},       // PageDown
    {0x0D, Kind::Select},         // Enter
    {0x65, Kind::Select},         // Numpad5
    {0x1B, Kind::Back},           // Escape
    {0x60, Kind::Back},           // Numpad0
    {0x08, Kind::Erase},          // Backspace
    {0x2E, Kind::Clear},          // Delete
    {0x20, Kind::Char, ' '},      // Space
    {0xBC, Kind::Char, ','},      // Comma
    {0xBE, Kind::Char, '.'},      // Period
    {0x6E, Kind::Char, '.'},      // NumpadDecimal
    {0xBD, Kind::Char, '-', '_'}, // Minus
    {0x6D, Kind::Char, '-'},      // NumpadSubtract
};

struct ButtonRow {
    PadButton button;
    Kind input;
    bool repeats;
};

// X, Y, Menu, View, L3 and R3 do nothing in a menu.
constexpr ButtonRow button_table[] = {
    {PadButton::DPadUp, Kind::Up, true},     {PadButton::DPadDown, Kind::Down, true},
    {PadButton::DPadLeft, Kind::Left, true}, {PadButton::DPadRight, Kind::Right, true},
    {PadButton::A, Kind::Select, false},     {PadButton::B, Kind::Back, false},
    {PadButton::LB, Kind::PageUp, true},     {PadButton::RB, Kind::PageDown, true},
};

bool down(const u8* keyboard, u8 vk) {
    return (keyboard[vk] & 0x80) != 0;
}

bool shift_down(const u8* keyboard) {
    for (u8 vk : keys::shift_codes)
        if (down(keyboard, vk)) return true;
    return false;
}

} // namespace

Optional<MenuInput> key_input(u8 vk, bool shift) {
    if (vk >= '0' && vk <= '9') return typed(char(vk)); // Shift does not change a digit
    if (vk >= 'A' && vk <= 'Z') return typed(shift ? char(vk) : char(vk - 'A' + 'a'));
    for (const KeyRow& row : key_table)
        if (row.vk == vk)
            return MenuInput{row.input, shift && row.shifted ? row.shifted : row.character};
    return {};
}

u16 buttons_with_stick(const Devices& devices) {
    u16 buttons = devices.pad_buttons;
    if (devices.thumb_y > stick_as_dpad_beyond) buttons |= pad::button_mask(PadButton::DPadUp);
    if (devices.thumb_y < -stick_as_dpad_beyond) buttons |= pad::button_mask(PadButton::DPadDown);
    if (devices.thumb_x < -stick_as_dpad_beyond) buttons |= pad::button_mask(PadButton::DPadLeft);
    if (devices.thumb_x > stick_as_dpad_beyond) buttons |= pad::button_mask(PadButton::DPadRight);
    return buttons;
}

InputState::InputState() {
    clear();
}

void InputState::clear() {
    for (usize i = 0; i < key_count; ++i) {
        key_down_[i] = false;
        key_presses_[i] = Press{};
    }
    for (usize i = 0; i < pad_button_count; ++i) {
        button_presses_[i] = Press{};
        next_repeat_[i] = 0;
    }
    buttons_down_ = 0;
    waiting_.clear();
}

void InputState::start(const Devices& devices) {
    clear();
    for (usize i = 0; i < key_count; ++i)
        key_down_[i] = down(devices.keyboard, keys::virtual_key(KeyId(i)));
    // The chord that opened the menu may be released a tick later: its buttons act only
    // after that.
    buttons_down_ = u16(buttons_with_stick(devices) | chord_buttons());
}

bool InputState::fresh_press(Press& press, u64 now, usize& doubled) {
    u64 since = clock::elapsed(now, press.at);
    if (press.ever && since < second_reading_ms) {
        ++doubled;
        return false;
    }
    press.ever = true;
    press.at = now;
    return true;
}

usize InputState::collect(const Devices& devices, u64 now) {
    usize doubled = 0;
    bool shift = shift_down(devices.keyboard);
    for (usize i = 0; i < key_count; ++i) {
        u8 vk = keys::virtual_key(KeyId(i));
        bool is_down = down(devices.keyboard, vk);
        bool was_down = key_down_[i];
        key_down_[i] = is_down;
        if (!is_down || was_down) continue;
        Optional<MenuInput> input = key_input(vk, shift);
        if (!input) continue;
        if (fresh_press(key_presses_[i], now, doubled)) waiting_.push(input.value());
    }

    u16 buttons = buttons_with_stick(devices);
    for (const ButtonRow& row : button_table) {
        usize b = usize(row.button);
        u16 mask = pad::button_mask(row.button);
        bool is_down = (buttons & mask) != 0;
        bool was_down = (buttons_down_ & mask) != 0;
        if (!is_down) continue;
        if (!was_down) {
            if (!fresh_press(button_presses_[b], now, doubled)) continue;
            waiting_.push(nav(row.input));
            next_repeat_[b] = now + first_repeat_ms;
        } else if (row.repeats && button_presses_[b].ever && now >= next_repeat_[b]) {
            waiting_.push(nav(row.input));
            next_repeat_[b] += repeat_every_ms;
            // After a stall, one repeat, not a burst of the missed ones.
            if (next_repeat_[b] <= now) next_repeat_[b] = now + repeat_every_ms;
        }
    }
    buttons_down_ = buttons;
    return doubled;
}

} // namespace mirel::menu
