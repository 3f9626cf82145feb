// The performance-counter clock: the time base of the tick and of the log.
#pragma once

#include "sys/abi.h"

namespace mirel::clock {

// counter × 1 000 000 / frequency, computed in 128 bits; 0 when the frequency is below 1.
u64 now_us();
inline u64 now_ms() {
    return now_us() / 1000;
}

// Tick time from `since` to `now`; 0 when the clock went back.
inline u64 elapsed(u64 now, u64 since) {
    return now > since ? now - since : 0;
}

// The arithmetic alone, for callers that already hold the two readings.
u64 micros(i64 counter, i64 frequency);

} // namespace mirel::clock
