#include "runtime/module_state.h"

#include <new>
#include <type_traits>

namespace mirel {
namespace {

// Trivially destructible, like every module global: the image has no runtime library that
// would run static destructors.
constinit ModuleState g_state;
static_assert(std::is_trivially_destructible_v<ModuleState>);

} // namespace

ModuleState& module_state() {
    return g_state;
}

RtState& rt_state() {
    return g_state.rt;
}

namespace module {

void recreate_state_for_tests(const ModEntry* mod) {
    LinkTable* link = g_state.rt.link.table();
    g_state.entry.release_for_tests();
    g_state.queue.release();
    g_state.~ModuleState();
    ::new (&g_state) ModuleState();
    g_state.rt.link.record(link);
    if (mod) g_state.entry.run_mod(mod);
}

} // namespace module
} // namespace mirel
