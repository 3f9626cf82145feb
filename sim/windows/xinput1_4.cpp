// A stand-in xinput1_4.dll for the end-to-end tests: XInputGetState answers for four pads
// that the test sets through stand_in_set_pad. The test host loads it before the module
// looks, so the module finds it among the loaded modules.
#include "windows/xinput_state.h"

#include <cstdint>

namespace {

using sim::xinput::Gamepad;
using sim::xinput::not_connected;
using sim::xinput::State;

// Set and read on the test's ticking thread only.
bool g_connected[4];
Gamepad g_pads[4];
std::uint32_t g_packet;
std::uint64_t g_calls;

} // namespace

extern "C" {

__declspec(dllexport) std::uint32_t __stdcall XInputGetState(std::uint32_t user, State* state) {
    ++g_calls;
    if (user >= 4 || !g_connected[user] || !state) return not_connected;
    state->packet = ++g_packet;
    state->gamepad = g_pads[user];
    return 0;
}

__declspec(dllexport) void stand_in_set_pad(std::uint32_t user, int connected,
                                            std::uint16_t buttons, std::int16_t thumb_x,
                                            std::int16_t thumb_y) {
    if (user >= 4) return;
    g_connected[user] = connected != 0;
    g_pads[user] = Gamepad{buttons, 0, 0, thumb_x, thumb_y, 0, 0};
}

__declspec(dllexport) std::uint64_t stand_in_calls() {
    return g_calls;
}

} // extern "C"
