/*
 * Supplies the bus with its Windows memory functions and tests whether an address can be executed.
 * The Windows calls are looked up by name among the game's imports, and a missing one shows as
 * unavailable or as address 0.
 */
#include "bus/platform.h"

#include "bus/layout.h"
#include "sys/link.h"
#include "win32/game_imports.h"

namespace mirel::bus {
namespace {

constexpr u32 mem_commit_reserve = 0x1000 | 0x2000;
constexpr u32 page_readwrite = 0x04;

using VirtualAllocFn = void*(MIREL_MSABI*)(void* address, u64 size, u32 type, u32 protect);

constexpr u64 fixed_candidates[] = {0x4D4952000000, 0x4D4962000000, 0x4D4972000000, 0x4D4982000000};

bool windows_available() {
    return win32::resolve_game_import("VirtualAlloc") &&
           win32::resolve_game_import("VirtualQueryEx") &&
           win32::resolve_game_import("GetCurrentProcess");
}

u64 windows_reserve(u64 address, u64 size) {
    auto alloc = reinterpret_cast<VirtualAllocFn>(win32::resolve_game_import("VirtualAlloc"));
    if (!alloc) return 0;
    return reinterpret_cast<u64>(
        alloc(reinterpret_cast<void*>(address), size, mem_commit_reserve, page_readwrite));
}

// `constinit` has the table filled at compile time, so it can be used before any dynamic
// initialization has run.
constinit const Platform windows{
    &windows_available, &windows_reserve, &win32::query_memory,
    &link::sleep_ms,    fixed_candidates, sizeof(fixed_candidates) / sizeof(fixed_candidates[0])};

} // namespace

const Platform& windows_platform() {
    return windows;
}

bool executable(const Platform& platform, u64 address) {
    if (address == 0) return false;
    Optional<win32::MemoryRegion> region = platform.query(address);
    if (!region) return false;
    win32::MemoryRegion r = region.value();
    // Touching a guard page raises an exception, so it is refused even if executable: protection
    // 0x20 passes, while 0x120 and plain read-write 0x04 do not.
    return r.committed && !(r.protection & page_guard) && (r.protection & executable_protection);
}

} // namespace mirel::bus
