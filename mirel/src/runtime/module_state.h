// The module's whole state between calls, in one object per loaded copy: the lower layer's
// part, the entry points' state and the runtime object it owns, the action queue and the
// chosen language. Nothing else of the module is global.
#pragma once

#include "i18n/languages.h"
#include "runtime/action_queue.h"
#include "runtime/module.h"
#include "state/rt_state.h"

namespace mirel {

struct ModuleState {
    RtState rt;
    module::ModuleEntry entry;
    ActionQueue queue;
    i18n::LanguageChoice language;
};

ModuleState& module_state();

namespace module {

// A fresh copy of the module, for tests in one process: frees what the old state owned
// (while the recorded link still reaches the host's allocator), then builds a new state
// object in its place that runs `mod` (the linked mod when null) at the next start. The
// recorded link table stays recorded: a test program has only the one.
void recreate_state_for_tests(const ModEntry* mod = nullptr);

} // namespace module
} // namespace mirel
