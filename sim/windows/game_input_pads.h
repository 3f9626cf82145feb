// A stand-in GameInput: the object its create function hands out and the gamepad readings
// that object gives, with a gamepad the tests set. It is the whole stand-in gameinput.dll
// that the end-to-end tests load, and the same object in-process for the native tests.
//
// Every object and reading counts its references, so a test sees what the module keeps and
// what it gives back; every method slot the module has no business calling counts a wrong call.
#pragma once

#include "host/link_layout.h"

#include <cstdint>

namespace sim::game_input {

// The gamepad as GameInput hands it out: 28 bytes, 4-byte packed.
struct Gamepad {
    std::uint32_t buttons;
    float left_trigger, right_trigger;
    float left_x, left_y, right_x, right_y;
};
static_assert(sizeof(Gamepad) == 28);

// GameInput's button bits.
namespace button {
inline constexpr std::uint32_t menu = 0x1, view = 0x2, a = 0x4, b = 0x8, x = 0x10, y = 0x20,
                               dpad_up = 0x40, dpad_down = 0x80, dpad_left = 0x100,
                               dpad_right = 0x200, left_shoulder = 0x400, right_shoulder = 0x800,
                               left_stick = 0x1000, right_stick = 0x2000;
}

enum class Creating : std::uint32_t {
    works,
    fails,             // the create function answers a failure and no object
    refuses_interface, // an object of another generation: it knows no interface asked for
};

struct Counts {
    std::int64_t live_objects;  // created and not yet released to 0
    std::int64_t live_readings; // handed out and not yet released to 0
    std::uint64_t creates;
    std::uint64_t readings_asked;
    std::uint64_t wrong_calls; // slots no caller of this generation's gamepads needs
};

void set_creating(Creating how);
// Each create takes this long, so that callers meant to wait for one really do.
void set_create_ms(int ms);
// A gamepad connected with this state; every reading asked for from now on carries it.
void connect(const Gamepad& pad);
// No gamepad: the object answers that it has no reading.
void disconnect();
Counts counts();
// Back to a working create function, no gamepad and every count at 0; objects still alive
// stay usable.
void reset();

// GameInputCreate.
extern "C" SIM_MSABI std::int32_t sim_game_input_create(void** object);

} // namespace sim::game_input
