// A mod's timers in tick time: each entry is run by the first timer pass at or after its due
// time and then asks to run again at a time of its choosing, or is done.
#pragma once

#include "mirel/mod.h"

namespace mirel {

class Timers {
  public:
    // What an entry runs; it answers the tick time to run again at, or nothing when done.
    using Task = Callback<Optional<u64>(ModContext&)>;

    // Adds an entry due at `due`; ids count from 1 and are never reused.
    TimerId add(u64 due, Task task);

    // A waiting timer is dropped at once; one taken out by the pass in progress (the timer
    // being run included) is dropped instead of being run or re-armed. `NotFound` when no
    // timer of that id waits or runs, or it is already cancelled.
    Status cancel(TimerId id);

    // The pass of one tick: runs every entry due at `now` in order of due time, then id. An
    // entry re-armed or added during the pass waits for the next tick, even when due already.
    void run_due(ModContext& context, u64 now);

    // True when no entry can be due at `now`: the pass would do nothing.
    bool none_due(u64 now) const { return now < earliest_due_; }

  private:
    struct Entry {
        Task task;
        TimerId id;
        u64 due;
    };

    void wait(Entry&& entry);
    bool take_cancelled(TimerId id);

    Vec<Entry> waiting_; // in no particular order
    // No waiting entry is due before this (a bound, not always the minimum after a cancel).
    u64 earliest_due_ = ~u64{0};
    TimerId last_id_ = 0;
    // The entries of the pass in progress, in running order; the ids from `running_from_` on
    // (the one being run included) are the running ids. Kept between passes so that a pass
    // allocates nothing once the lists have grown to their working size.
    Vec<Entry> taken_;
    usize running_from_ = 0;
    Vec<TimerId> cancelled_;
};

} // namespace mirel
