#include "runtime/action_queue.h"

#include "sys/link.h"

namespace mirel {

Status ActionQueue::push(Str name) {
    bool accepted;
    {
        LockGuard guard(&lock_word_);
        if (!names_) names_ = sys::create<Vec<String>>();
        accepted = names_->size() < capacity;
        if (accepted)
            names_->push(String(name));
        else
            ++refused_;
    }
    // Also for a refusal: the next tick reports it.
    has_work_.store(1, std::memory_order_release);
    if (!accepted) return Error::refused(queue_full_text);
    return {};
}

ActionQueue::Taken ActionQueue::drain() {
    // Exchange first: a name appended after this raises the flag again for the next tick.
    if (has_work_.exchange(0, std::memory_order_acq_rel) == 0) return {};
    LockGuard guard(&lock_word_);
    Taken taken;
    if (names_) taken.names = names_->take();
    taken.refused = refused_;
    refused_ = 0;
    return taken;
}

void ActionQueue::release() {
    sys::destroy(names_);
    names_ = nullptr;
}

} // namespace mirel
