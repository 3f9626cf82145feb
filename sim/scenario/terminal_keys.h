// Key presses from a terminal in raw mode: bytes and escape sequences turned into the keys
// the stand-in keyboard has. A terminal reports presses only, never releases.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim::scenario {

struct TerminalKey {
    enum class Kind { key, text, quit } kind = Kind::key;
    std::uint8_t vk = 0; // for `key`: the virtual key
    char character = 0;  // the character typed, when the key is one (for the command prompt)
    bool shift = false;  // typed with Shift: a capital letter, `_`
};

class TerminalKeys {
  public:
    // The presses in `bytes`; an escape sequence cut off at the end waits for the next bytes.
    std::vector<TerminalKey> feed(std::string_view bytes);
    // No more bytes came: a lone Escape waiting for a sequence is the Escape key.
    std::vector<TerminalKey> idle();

  private:
    std::string pending_;
};

} // namespace sim::scenario
