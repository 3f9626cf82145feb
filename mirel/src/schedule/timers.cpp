#include "schedule/timers.h"

#include "sys/sort.h"

namespace mirel {

TimerId Timers::add(u64 due, Task task) {
    TimerId id = ++last_id_;
    wait(Entry{std::move(task), id, due});
    return id;
}

void Timers::wait(Entry&& entry) {
    if (entry.due < earliest_due_) earliest_due_ = entry.due;
    waiting_.push(std::move(entry));
}

Status Timers::cancel(TimerId id) {
    for (usize i = 0; i < waiting_.size(); ++i) {
        if (waiting_[i].id != id) continue;
        // Moved out first: the task's state is destroyed after the list is whole again.
        Entry dropped = std::move(waiting_[i]);
        if (i + 1 != waiting_.size()) waiting_[i] = std::move(waiting_.back());
        waiting_.pop();
        return {};
    }
    for (usize i = running_from_; i < taken_.size(); ++i) {
        if (taken_[i].id != id) continue;
        for (TimerId cancelled : cancelled_)
            if (cancelled == id) return Error::not_found();
        cancelled_.push(id);
        return {};
    }
    return Error::not_found();
}

bool Timers::take_cancelled(TimerId id) {
    for (usize i = 0; i < cancelled_.size(); ++i) {
        if (cancelled_[i] != id) continue;
        cancelled_[i] = cancelled_.back();
        cancelled_.pop();
        return true;
    }
    return false;
}

void Timers::run_due(ModContext& context, u64 now) {
    if (none_due(now)) return;
    // Take the due entries out, each replaced by the last; the walk also finds the earliest
    // due time of those left. Plain pointers: this walk is most of a busy pass's cost.
    u64 earliest = ~u64{0};
    Entry* entries = waiting_.data();
    usize left = waiting_.size();
    for (usize i = 0; i < left;) {
        u64 due = entries[i].due;
        if (due <= now) {
            taken_.push(std::move(entries[i]));
            if (i != --left) entries[i] = std::move(entries[left]);
            continue;
        }
        if (due < earliest) earliest = due;
        ++i;
    }
    waiting_.truncate(left); // only emptied entries beyond `left`
    earliest_due_ = earliest;
    sort(taken_.data(), taken_.size(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });

    for (usize i = 0; i < taken_.size(); ++i) {
        running_from_ = i;
        Entry& entry = taken_[i];
        if (take_cancelled(entry.id)) {
            entry.task = Task();
            continue;
        }
        Optional<u64> again = entry.task(context);
        // Only now does the entry stop counting as running: it may have cancelled itself.
        running_from_ = i + 1;
        if (take_cancelled(entry.id) || !again) {
            entry.task = Task();
            continue;
        }
        entry.due = again.value();
        wait(std::move(entry));
    }
    running_from_ = 0;
    taken_.clear();
}

} // namespace mirel
