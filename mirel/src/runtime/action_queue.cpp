#include "runtime/action_queue.h"

#include "sys/link.h"

#include <atomic>

namespace mirel::action_queue {
namespace {

// Every module global is trivially destructible: the image has no runtime library to run
// static destructors, so the list is made on first use, under the lock.
struct Queue {
    u64 lock_word = 0;
    Vec<String>* names = nullptr;
    std::atomic<u8> has_work{0};
};
constinit Queue g_queue;

} // namespace

void push(Str name) {
    String copy(name);
    {
        LockGuard guard(&g_queue.lock_word);
        if (!g_queue.names) g_queue.names = sys::create<Vec<String>>();
        g_queue.names->push(std::move(copy));
    }
    g_queue.has_work.store(1, std::memory_order_release);
}

Vec<String> drain() {
    // Exchange first: a name appended after this raises the flag again for the next tick.
    if (g_queue.has_work.exchange(0, std::memory_order_acq_rel) == 0) return {};
    LockGuard guard(&g_queue.lock_word);
    return g_queue.names ? g_queue.names->take() : Vec<String>();
}

void reset_for_tests() {
    sys::destroy(g_queue.names);
    g_queue.names = nullptr;
    g_queue.has_work.store(0);
    g_queue.lock_word = 0;
}

} // namespace mirel::action_queue
