// The timer operations of the mod context.
#include "log/log.h"
#include "runtime/runtime.h"

namespace mirel {
namespace {

u64 later(u64 now, u64 delay_ms) {
    // A delay past the end of the clock is "never", not a time in the past.
    return delay_ms > ~u64{0} - now ? ~u64{0} : now + delay_ms;
}

void run(TimerCallback& callback, ModContext& context) {
    Status status = callback(context);
    if (!status) log::write("timer failed: {}", status.error().text());
}

} // namespace

TimerId TimerOps::every(u64 period_ms, TimerCallback callback) {
    return context_.runtime_.timers_.add(
        later(context_.now_, period_ms),
        [period_ms, callback = std::move(callback)](ModContext& context) mutable -> Optional<u64> {
            run(callback, context);
            return later(context.now(), period_ms);
        });
}

TimerId TimerOps::after(u64 delay_ms, TimerCallback callback) {
    return context_.runtime_.timers_.add(
        later(context_.now_, delay_ms),
        [callback = std::move(callback)](ModContext& context) mutable -> Optional<u64> {
            run(callback, context);
            return {};
        });
}

Status TimerOps::cancel(TimerId id) {
    return context_.runtime_.timers_.cancel(id);
}

} // namespace mirel
