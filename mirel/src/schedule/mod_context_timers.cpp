// The timer operations of the mod context.
#include "runtime/runtime.h"

namespace mirel {
namespace {

u64 later(u64 now, u64 delay_ms) {
    // A delay past the end of the clock is "never", not a time in the past.
    return delay_ms > ~u64{0} - now ? ~u64{0} : now + delay_ms;
}

} // namespace

TimerId ModContext::every(u64 period_ms, TimerCallback callback) {
    return runtime_.timers_.add(
        later(now_, period_ms),
        [period_ms, callback = std::move(callback)](ModContext& context) mutable -> Optional<u64> {
            callback(context);
            return later(context.now(), period_ms);
        });
}

TimerId ModContext::after(u64 delay_ms, TimerCallback callback) {
    return runtime_.timers_.add(
        later(now_, delay_ms),
        [callback = std::move(callback)](ModContext& context) mutable -> Optional<u64> {
            callback(context);
            return {};
        });
}

Status ModContext::cancel(TimerId id) {
    return runtime_.timers_.cancel(id);
}

} // namespace mirel
