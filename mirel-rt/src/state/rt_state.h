// What the lower layer keeps between calls. It is one part of the module's single state
// object: the runtime layer owns that object (tests destroy and recreate it in one call) and
// hands this part out through `rt_state`.
#pragma once

#include "bus/attachment.h"
#include "bus/platform.h"
#include "engine/fixed_build.h"
#include "log/log.h"
#include "pad/game_input.h"
#include "sys/fatal.h"
#include "sys/link.h"
#include "win32/game_imports.h"
#include "win32/windows_functions.h"
#include "win32/xinput.h"

namespace mirel {

struct RtState {
    link::LinkState link;
    sys::FatalRoute fatal;
    log::LogFile log;
    win32::GameImports game_imports;
    win32::WindowsFunctionLookup windows;
    win32::XInputLookup xinput;
    pad::GameInputSource game_input;
    engine::FixedBuild fixed_build;
    // This copy's place on the bus; the controller reading takes the forwarded buttons from it.
    bus::Attachment bus;
    // Where the bus block may live and how memory is reserved there; null: the Windows
    // functions and the fixed addresses. Tests put a block of their own here.
    const bus::Platform* bus_platform = nullptr;
};

inline const bus::Platform& bus_platform(const RtState& state) {
    return state.bus_platform ? *state.bus_platform : bus::windows_platform();
}

// Supplied by the layer that owns the module's state object.
RtState& rt_state();

} // namespace mirel
