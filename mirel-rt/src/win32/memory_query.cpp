/*
 * Asks Windows about the memory region around an address, through functions resolved from the
 * game's imports, and copies the answer out of a raw byte record. Both functions are looked up
 * again on each call, so nothing is kept between calls.
 */
#include "win32/memory_query.h"

#include "win32/game_imports.h"

namespace mirel::win32 {
namespace {

// The 64-bit memory information record: base, allocation base, allocation protection,
// partition, region size, state, protection, type.
constexpr usize record_size = 48;
// Protection starts at byte 36 and takes 4 bytes, so a reply of 40 covers every field read below.
constexpr usize least_reply = 40; // up to and including the protection field
constexpr usize at_base = 0, at_region_size = 24, at_state = 32, at_protect = 36;
constexpr u32 state_committed = 0x1000;

using GetCurrentProcessFn = void*(MIREL_MSABI*)();
using VirtualQueryExFn = u64(MIREL_MSABI*)(void* process, const void* address, void* record,
                                           u64 size);

// Copying the bytes avoids the aliasing and alignment trouble of a pointer cast; the caller keeps
// `at + sizeof(T)` within the record.
template <typename T>
T field(const u8* record, usize at) {
    T value;
    __builtin_memcpy(&value, record + at, sizeof(value));
    return value;
}

} // namespace

Optional<MemoryRegion> query_memory(u64 address) {
    auto query = reinterpret_cast<VirtualQueryExFn>(resolve_game_import("VirtualQueryEx"));
    auto current = reinterpret_cast<GetCurrentProcessFn>(resolve_game_import("GetCurrentProcess"));
    if (!query || !current) return {};
    alignas(16) u8 record[record_size] = {};
    u64 reply = query(current(), reinterpret_cast<const void*>(address), record, record_size);
    // VirtualQueryEx answers with the number of bytes written, 0 on failure, so this one test
    // catches both a failed and a short reply.
    if (reply < least_reply) return {};
    MemoryRegion region;
    region.base = field<u64>(record, at_base);
    region.size = field<u64>(record, at_region_size);
    region.protection = field<u32>(record, at_protect);
    region.committed = field<u32>(record, at_state) == state_committed;
    return region;
}

} // namespace mirel::win32
