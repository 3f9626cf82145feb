// Names of actions asked for from outside, waiting for the next tick. Lives outside the
// runtime object so that any thread may fill it without the re-entrancy flag.
#pragma once

#include "sys/result.h"
#include "sys/string.h"
#include "sys/vec.h"

#include <atomic>

namespace mirel {

inline constexpr Str queue_full_text = "the action queue is full";

class ActionQueue {
  public:
    // More waiting names than a tick could sensibly run: a flood from another thread is
    // refused instead of stalling the game thread.
    static constexpr usize capacity = 256;

    struct Taken {
        Vec<String> names;
        u64 refused = 0; // names turned away since the last drain
    };

    // Appends an owned copy under the queue's lock and raises the has-work flag; `Refused`
    // when `capacity` names already wait (counted for the next drain).
    Status push(Str name);

    // Whether a name came (or was refused) since the last drain: one load, for the idle tick.
    bool has_work() const { return has_work_.load(std::memory_order_acquire) != 0; }

    // Everything queued and refused since the last drain, if the has-work flag was raised;
    // nothing otherwise (and then no lock is taken).
    Taken drain();

    // Frees the waiting names (the module's state is being recreated).
    void release();

  private:
    u64 lock_word_ = 0;
    // Made on first use: every module global is trivially destructible.
    Vec<String>* names_ = nullptr;
    u64 refused_ = 0;
    std::atomic<u8> has_work_{0};
};

} // namespace mirel
