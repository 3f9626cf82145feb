// The module's exported entry points; their contracts live in module.cpp.
#include "runtime/module_state.h"
#include "win32/input_detour.h"

namespace {

// The exported functions below all go through here, so they share the one entry object in the
// module state and hold no state of their own.
mirel::module::ModuleEntry& entry() {
    return mirel::module_state().entry;
}

} // namespace

MIREL_EXPORT MIREL_MSABI void mirel_early_init(mirel::u64 a, mirel::u64 b) {
    entry().early_init(a, b);
}

MIREL_EXPORT MIREL_MSABI void mirel_input_hook_body() {
    entry().input_hook_body();
}

MIREL_EXPORT MIREL_MSABI mirel::i32 mirel_queue_action(const char* name, mirel::u64 length) {
    return entry().queue_action(name, length);
}

MIREL_EXPORT MIREL_MSABI mirel::i32 mirel_unload() {
    return entry().unload();
}
