#include "runtime/home_thread.h"

#include "log/log.h"
#include "registry/action_registry.h"
#include "win32/clock.h"

namespace mirel {
namespace {

// The home thread counts as still calling while its last tick is less than this old.
constexpr u64 silence_ms = 501;
// A press older than this when the home thread comes to it would surprise the player.
constexpr u64 press_lifetime_ms = 2000;
constexpr usize reported_threads = 8;
constexpr u32 logged_changes = 5;

} // namespace

bool HomeThread::check(u32 id, u64 now, Vec<u32>& fired) {
    u32 changes_before = changes_;
    if (id != home_) {
        if (home_ != 0 && clock::elapsed(now, last_seen_) < silence_ms) {
            for (u32 action : fired) {
                bool queued = false;
                for (const QueuedPress& press : queued_) queued |= press.action == action;
                if (!queued) queued_.push(QueuedPress{action, now});
            }
            fired.clear();
            if (!other_threads_.contains(id) && other_threads_.size() < reported_threads) {
                other_threads_.push(id);
                log::write("the cheat-input handler also ran on thread {}; presses seen there "
                           "are queued for the home thread",
                           id);
            }
            return false;
        }
        home_ = id;
        ++changes_;
    }
    last_seen_ = now;
    u64 dropped = queued_.empty() ? 0 : hand_over(now, fired);
    if (changes_ != changes_before && changes_ <= logged_changes)
        log::write("actions now run on thread {} (the previous one stopped calling)", id);
    if (dropped)
        log::write("dropped {} hotkey press(es) queued on another thread for over {} ms", dropped,
                   press_lifetime_ms);
    return true;
}

// The presses kept for this thread come first, in the order they were seen. How many were
// too old to run is returned.
u64 HomeThread::hand_over(u64 now, Vec<u32>& fired) {
    merged_.clear();
    u64 dropped = 0;
    for (const QueuedPress& press : queued_) {
        if (clock::elapsed(now, press.seen) <= press_lifetime_ms)
            registry::fire(merged_, press.action);
        else
            ++dropped;
    }
    queued_.clear();
    for (u32 action : fired) registry::fire(merged_, action);
    fired.clear();
    for (u32 action : merged_) fired.push(action);
    return dropped;
}

} // namespace mirel
