// Runs actions on the home thread, including those that wait for a game model to stream in:
// such an action is tried again on every tick until it runs, fails otherwise, or its wait
// (`model_wait_ms`) is over. Waiting never blocks a tick.
#pragma once

#include "profile/profiler.h"
#include "registry/action_registry.h"

namespace mirel {

class ActionRunner {
  public:
    // Each handler call is timed as "action:{name}" in `profiler` (which records only when
    // `profile_actions` is on).
    ActionRunner(u64 model_wait_ms, Profiler& profiler)
        : model_wait_ms_(model_wait_ms), profiler_(profiler) {}

    // One attempt; `first_attempt` is the tick time of the press that started it.
    void run(ActionRegistry& actions, ModContext& context, u32 index, u64 first_attempt, u64 now);
    // Every waiting action once more, in the order they started waiting.
    void retry_pending(ActionRegistry& actions, ModContext& context, u64 now);

    bool has_pending() const { return !pending_.empty(); }
    // Still waiting from an earlier press: a new press must not start it twice.
    bool is_pending(u32 index) const;

  private:
    struct Pending {
        u32 action;
        u64 first_attempt;
    };
    Vec<Pending> pending_;
    u64 model_wait_ms_;
    Profiler& profiler_;
};

} // namespace mirel
