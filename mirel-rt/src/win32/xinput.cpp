/*
 * Finds XInputGetState and keeps the pointer for later callers. Modules already in the process are
 * searched before any is loaded, and the outcome, found or not, is settled by a single thread
 * while the others spin.
 */
#include "win32/xinput.h"

#include "state/rt_state.h"
#include "sys/link.h"
#include "win32/load_library.h"
#include "win32/loaded_modules.h"

namespace mirel::win32 {
namespace {

// Newest first: 1.4 ships with current systems, 9.1.0 and 1.3 with older ones and runtimes.
constexpr Str modules[] = {"xinput1_4.dll", "xinput9_1_0.dll", "xinput1_3.dll"};
// The same names in the same order, as wide strings for `load_library`. The longest,
// xinput9_1_0.dll, has 15 characters and fills the 16 units with its terminator.
constexpr char16_t module_paths[][16] = {u"xinput1_4.dll", u"xinput9_1_0.dll", u"xinput1_3.dll"};

void* resolve() {
    for (Str module : modules)
        if (void* address = find_module_function(module, "XInputGetState")) return address;
    for (const char16_t* path : module_paths) {
        const void* base = load_library(path);
        if (!base) continue;
        // A module that loads but lacks the export does not end the search; the next name is
        // tried.
        if (void* address = find_export(base, "XInputGetState")) return address;
    }
    return nullptr;
}

} // namespace

XInputGetState XInputLookup::get() {
    if (!link::ok()) return nullptr;
    State state = state_.load(std::memory_order_acquire);
    if (state == State::Untried) {
        State expected = State::Untried;
        if (state_.compare_exchange_strong(expected, State::Resolving, std::memory_order_acq_rel)) {
            // Written before the release store, so a thread that sees Ready reads the finished
            // pointer; null becomes Unavailable.
            function_ = reinterpret_cast<XInputGetState>(resolve());
            state_.store(function_ ? State::Ready : State::Unavailable, std::memory_order_release);
        }
    }
    while ((state = state_.load(std::memory_order_acquire)) == State::Resolving)
        __builtin_ia32_pause();
    return state == State::Ready ? function_ : nullptr;
}

XInputGetState xinput_get_state() {
    return rt_state().xinput.get();
}

} // namespace mirel::win32
