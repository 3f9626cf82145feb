#include "menu/input.h"

#include "pad/names.h"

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

struct ButtonRow {
    PadButton button;
    Kind input;
    bool repeats;
};

// X, Y, Menu, View, L3 and R3 do nothing in a menu.
constexpr ButtonRow button_table[] = {
    {PadButton::DPadUp, Kind::Up, true},        {PadButton::DPadDown, Kind::Down, true},
    {PadButton::DPadLeft, Kind::Left, true},    {PadButton::DPadRight, Kind::Right, true},
    {PadButton::A, Kind::Select, false},        {PadButton::B, Kind::Back, false},
    {PadButton::LB, Kind::PageUp, true},        {PadButton::RB, Kind::PageDown, true},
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
    if (vk >= '0' && vk <= '9') return typed(char(vk));
    if (vk >= 'A' && vk <= 'Z') return typed(shift ? char(vk) : char(vk - 'A' + 'a'));
    switch (vk) {
    case 0x26: case 0x68: return nav(Kind::Up);       // Up, Numpad8
    case 0x28: case 0x62: return nav(Kind::Down);     // Down, Numpad2
    case 0x25: case 0x64: return nav(Kind::Left);     // Left, Numpad4
    case 0x27: case 0x66: return nav(Kind::Right);    // Right, Numpad6
    case 0x21: return nav(Kind::PageUp);
    case 0x22: return nav(Kind::PageDown);
    case 0x0D: case 0x65: return nav(Kind::Select);   // Enter, Numpad5
    case 0x1B: case 0x60: return nav(Kind::Back);     // Escape, Numpad0
    case 0x08: return nav(Kind::Erase);               // Backspace
    case 0x20: return typed(' ');
    case 0xBC: return typed(',');
    case 0xBE: case 0x6E: return typed('.');          // Period, NumpadDecimal
    case 0xBD: return typed(shift ? '_' : '-');       // Minus
    case 0x6D: return typed('-');                     // NumpadSubtract
    default: return {};
    }
}

u16 buttons_with_stick(const Devices& devices) {
    u16 buttons = devices.pad_buttons;
    if (devices.thumb_y > stick_as_dpad_beyond) buttons |= pad::button_mask(PadButton::DPadUp);
    if (devices.thumb_y < -stick_as_dpad_beyond)
        buttons |= pad::button_mask(PadButton::DPadDown);
    if (devices.thumb_x < -stick_as_dpad_beyond)
        buttons |= pad::button_mask(PadButton::DPadLeft);
    if (devices.thumb_x > stick_as_dpad_beyond)
        buttons |= pad::button_mask(PadButton::DPadRight);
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
    buttons_down_ = buttons_with_stick(devices);
}

bool InputState::fresh_press(Press& press, u64 now, usize& doubled) {
    u64 since = now > press.at ? now - press.at : 0;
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
