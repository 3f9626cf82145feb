// The keys and controller buttons an open menu reads: presses, not held keys; one press per
// 50 ms for the same key or button; repeats while a direction or shoulder button is held;
// keys and buttons already held when the menu opened count only once released.
#pragma once

#include "keys/names.h"
#include "menu/navigation.h"
#include "pad/names.h"
#include "sys/optional.h"

#include <cstdint>

namespace mirel::menu {

// This tick's devices as the menu reads them.
struct Devices {
    const u8* keyboard = nullptr; // 256 bytes by virtual key, top bit = down
    u16 pad_buttons = 0;          // XInput button bits, merged over the sources
    std::int16_t thumb_x = 0;     // left stick, merged
    std::int16_t thumb_y = 0;
};

// The input a key gives, `shift` meaning any Shift key is down; empty for keys without one.
Optional<MenuInput> key_input(u8 vk, bool shift);
// The controller's buttons with the left stick read as the D-pad.
u16 buttons_with_stick(const Devices& devices);

class InputState {
  public:
    InputState();
    // What is down now is taken as already seen: it acts only after a release.
    void start(const Devices& devices);
    // This tick's presses become waiting inputs. Returns how many presses were second
    // readings of one less than 50 ms old, and so dropped.
    usize collect(const Devices& devices, u64 now);
    // Nothing held, nothing waiting.
    void clear();

    const Vec<MenuInput>& waiting() const { return waiting_; }
    // Keeps the list's room, so that a tick with the menu open allocates nothing.
    void clear_waiting() { waiting_.clear(); }

  private:
    struct Press {
        bool ever = false;
        u64 at = 0;
    };
    // A press unless it is a second reading of the last one; then counted in `doubled`.
    bool fresh_press(Press& press, u64 now, usize& doubled);

    // Down at the previous tick: keys by key id, buttons as XInput bits.
    bool key_down_[key_count];
    u16 buttons_down_ = 0;
    Press key_presses_[key_count];
    Press button_presses_[pad_button_count];
    // When a held direction or shoulder button acts again.
    u64 next_repeat_[pad_button_count];
    Vec<MenuInput> waiting_;
};

} // namespace mirel::menu
