// The runtime object: everything one loaded copy of the module needs between ticks.
#pragma once

#include "config/settings.h"
#include "runtime/mod_definition.h"

namespace mirel {

enum class StartMode : u8 { Early, FirstInputCall };

class Runtime {
  public:
    RuntimeSettings settings;
    SpeechSettings speech;
    ModDefinition mod;

    StartMode start_mode = StartMode::FirstInputCall;
    u32 home_thread = 0; // 0: not chosen yet
    // Set by unload, so that resources a tick would release after a delay go at once.
    bool unloading = false;

    // The action indices to run in this tick; kept between ticks so an idle tick allocates
    // nothing.
    Vec<u32> fired;
};

} // namespace mirel
