/*
 * Empties the list before the first call, so hooks added by a running hook wait for another run.
 */
#include "runtime/hooks.h"

#include "log/log.h"

namespace mirel {

void run_hooks_once(Vec<Hook>& hooks, Runtime& rt, u64 now, Str kind) {
    Vec<Hook> taken = hooks.take();
    for (Hook& hook : taken) {
        Status status = hook(rt, now);
        if (!status) log::write("{} hook failed: {}", kind, status.error().text());
        hook = Hook();
    }
}

} // namespace mirel
