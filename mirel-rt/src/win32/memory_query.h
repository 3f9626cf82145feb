// What Windows reports about the virtual memory region that holds an address.
#pragma once

#include "sys/abi.h"
#include "sys/optional.h"

namespace mirel::win32 {

struct MemoryRegion {
    u64 base;
    u64 size;
    u32 protection;
    bool committed;
};

// Empty when there is no answer: the game's VirtualQueryEx or GetCurrentProcess is
// unavailable, or the reply is too short to hold the fields above.
[[nodiscard]] Optional<MemoryRegion> query_memory(u64 address);

} // namespace mirel::win32
