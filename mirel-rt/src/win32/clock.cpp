#include "win32/clock.h"

#include "sys/link.h"

namespace mirel::clock {

u64 micros(i64 counter, i64 frequency) {
    if (frequency < 1) return 0;
    // A negative counter is not a time; it counts as the start of the clock.
    if (counter < 0) return 0;
    __extension__ using u128 = unsigned __int128;
    u128 scaled = static_cast<u128>(counter) * 1000000u;
    return static_cast<u64>(scaled / static_cast<u64>(frequency));
}

u64 now_us() {
    return micros(link::performance_counter(), link::performance_frequency());
}

} // namespace mirel::clock
