// Which thread runs the work phase. The game may call the input hook on several threads; the
// first to call is home until it has been silent for more than 500 ms, and presses seen on the
// others are handed to it.
#pragma once

#include "sys/vec.h"

namespace mirel {

class HomeThread {
  public:
    // `home` 0: none yet (an early start); the first thread to tick takes the role.
    HomeThread(u32 home, u64 last_seen) : home_(home), last_seen_(last_seen) {}

    // The thread check of a tick on thread `id`. False: another thread is home and still
    // calling; this call's presses are kept for it and `fired` is emptied. True: this call
    // runs the work phase and `fired` holds what to dispatch, the presses handed over first.
    bool check(u32 id, u64 now, Vec<u32>& fired);

    u32 home() const { return home_; }

  private:
    struct QueuedPress {
        u32 action;
        u64 seen;
    };
    u64 hand_over(u64 now, Vec<u32>& fired);

    u32 home_;
    u64 last_seen_;
    u32 changes_ = 0;
    Vec<QueuedPress> queued_;
    Vec<u32> other_threads_; // reported once each, at most `reported_threads`
    Vec<u32> merged_;        // kept between ticks: handing over allocates only the first time
};

} // namespace mirel
