// What the bus needs of Windows: reserving memory at a fixed address, asking what memory an
// address holds, and the host's sleep. Native tests hand in functions and addresses of their
// own.
#pragma once

#include "sys/optional.h"
#include "win32/memory_query.h"

namespace mirel::bus {

struct Platform {
    // False when VirtualAlloc, VirtualQueryEx or GetCurrentProcess cannot be found.
    bool (*available)();
    // Reserves and commits `size` read-write bytes at `address`; the address the system gave
    // (which may differ), 0 when it gave none.
    u64 (*reserve)(u64 address, u64 size);
    Optional<win32::MemoryRegion> (*query)(u64 address);
    void (*sleep_ms)(u32 ms);
    // Where the block may live, tried in order.
    const u64* candidates;
    usize candidate_count;
};

// The four fixed addresses every framework mod tries, and the Windows functions behind them.
const Platform& windows_platform();

// Protection bits.
inline constexpr u32 page_guard = 0x100;
inline constexpr u32 writable_protection = 0x04 | 0x08 | 0x40 | 0x80;
inline constexpr u32 executable_protection = 0x10 | 0x20 | 0x40 | 0x80;

// Committed memory at `address` that may be executed: an entry function that is still mapped.
bool executable(const Platform& platform, u64 address);

} // namespace mirel::bus
