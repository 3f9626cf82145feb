/*
 * An attempt either ends here or puts the action on the pending list together with the tick of its
 * first try. `retry_pending` passes that tick back to `run`, so the waited time adds up over
 * ticks, and an action that still has no model puts itself on the list again.
 */
#include "runtime/action_runner.h"

#include "win32/clock.h"

namespace mirel {

void ActionRunner::run(ActionRegistry& actions, ModContext& context, u32 index, u64 first_attempt,
                       u64 now) {
    Str name = actions.name(index);
    Status status = [&] {
        ProfileScope timing(profiler_, "action:", name);
        return actions.run(index, context);
    }();
    u64 waited = clock::elapsed(now, first_attempt);
    if (status) {
        if (first_attempt != now) log::write("action `{}` done after waiting {} ms", name, waited);
        return;
    }
    Error error = status.error();
    if (error.kind() == ErrorKind::ModelStreaming) {
        // With a limit of 5000, an attempt 4999 ms after the first waits again; one at 5000 fails
        // as model not loaded.
        if (waited < model_wait_ms_) {
            if (first_attempt == now)
                log::write("action `{}`: waiting for a model to stream in", name);
            pending_.push(Pending{index, first_attempt});
            return;
        }
        error = Error::model_not_loaded();
    }
    log::write("action `{}` failed: {}", name, error.text());
}

void ActionRunner::retry_pending(ActionRegistry& actions, ModContext& context, u64 now) {
    // Taken out first, because `run` may push onto `pending_` while the loop walks this list.
    Vec<Pending> waiting = pending_.take();
    for (const Pending& entry : waiting)
        run(actions, context, entry.action, entry.first_attempt, now);
    // Hand the spent list's room back, so that waiting again allocates nothing.
    if (pending_.empty()) {
        waiting.clear();
        pending_ = std::move(waiting);
    }
}

bool ActionRunner::is_pending(u32 index) const {
    for (const Pending& entry : pending_)
        if (entry.action == index) return true;
    return false;
}

} // namespace mirel
