// Named timings of the runtime's work and the summary table written to the log at an interval.
// Off by default; then nothing reads the clock and nothing is recorded.
#pragma once

#include "sys/string.h"
#include "sys/vec.h"

namespace mirel {

class Profiler {
  public:
    Profiler(bool record_timings, u64 report_ms)
        : enabled_(record_timings), report_ms_(report_ms) {}

    bool enabled() const { return enabled_; }

    // Adds one measurement to the scope named `prefix` followed by `name`, made on first use.
    // The name comes in two parts so that "action:" + an action's name needs no text of its
    // own on every call.
    void record(Str prefix, Str name, u64 duration_us);
    void record(Str name, u64 duration_us) { record(name, Str(), duration_us); }

    // The end-of-tick step: once `report_ms` has passed since the previous report (the first
    // comes one whole interval after the first tick that found a scope), writes every scope to
    // the log, largest total first, and starts the statistics afresh.
    void report(u64 now);

    usize scope_count() const { return scopes_.size(); }

  private:
    struct Scope {
        String name;
        u64 count = 0;
        u64 total = 0;
        u64 min = ~u64{0};
        u64 max = 0;
    };

    bool enabled_;
    u64 report_ms_; // 0: never report
    u64 last_report_ = 0;
    Vec<Scope> scopes_; // in order of first use
};

// Measures the work from its construction to the end of its block, when profiling is on.
//     ProfileScope timing(profiler, "action:", action.name);
class ProfileScope {
  public:
    ProfileScope(Profiler& profiler, Str prefix, Str name = Str());
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

  private:
    Profiler& profiler_;
    Str prefix_;
    Str name_;
    u64 start_us_ = 0;
};

} // namespace mirel
