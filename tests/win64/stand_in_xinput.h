// The stand-in xinput1_4.dll beside the test program, loaded once for the whole program and
// never unloaded (a module keeps the address of its XInputGetState), with the calls the tests
// use to set its pads.
#pragma once

#include "e2e_fixture.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace e2e {

struct StandInXInputPads {
    void (*set_pad)(std::uint32_t user, int connected, std::uint16_t buttons, std::int16_t thumb_x,
                    std::int16_t thumb_y) = nullptr;
    // How many times the module asked for a pad's state.
    std::uint64_t (*calls)() = nullptr;
    bool loaded = false;
};

inline const StandInXInputPads& stand_in_xinput_pads() {
    static StandInXInputPads instance = [] {
        StandInXInputPads out;
        HMODULE module = LoadLibraryA((test_program_dir() + "xinput1_4.dll").c_str());
        if (!module) return out;
        out.set_pad = reinterpret_cast<decltype(out.set_pad)>(
            reinterpret_cast<void*>(GetProcAddress(module, "stand_in_set_pad")));
        out.calls = reinterpret_cast<decltype(out.calls)>(
            reinterpret_cast<void*>(GetProcAddress(module, "stand_in_calls")));
        out.loaded = out.set_pad && out.calls;
        return out;
    }();
    return instance;
}

} // namespace e2e
