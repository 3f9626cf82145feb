// The keyboard keys and controller buttons a scenario or a player at the terminal names, by
// the same names the runtime's hotkey and chord settings use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace sim::scenario {

// A key name, an alias or a combination of them ("F10", "esc", "Ctrl+F5"): its virtual keys,
// modifiers first and the key last. Empty when any part names no key.
std::vector<std::uint8_t> key_combination(std::string_view text);
// The canonical name of a virtual key ("?" when the table has none).
std::string_view key_name(std::uint8_t vk);

// A controller button or a combination ("A", "DPadDown", "View+DPadDown"): the bits of the
// game's own controller button word. Triggers are no buttons; nothing when any part is none.
std::optional<std::uint32_t> pad_buttons(std::string_view text);
// The same names as the bits of a GameInput gamepad's buttons.
std::optional<std::uint32_t> game_input_buttons(std::string_view text);

} // namespace sim::scenario
