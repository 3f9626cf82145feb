#include "menu/chord_buttons.h"

#include <atomic>

namespace mirel::menu {
namespace {

// Written by the tick that chooses the chord, read by the menus of the same copy; a tick on
// another thread only needs to see some recent value.
constinit std::atomic<u16> g_chord_buttons{0};

} // namespace

u16 chord_buttons() {
    return g_chord_buttons.load(std::memory_order_relaxed);
}

void set_chord_buttons(u16 buttons) {
    g_chord_buttons.store(buttons, std::memory_order_relaxed);
}

} // namespace mirel::menu
