// Basic types and the calling convention shared with the host and the game.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function pointer that crosses into the host or the game uses the Windows x64
// convention; on the native build the same attribute makes Linux code speak it.
#if defined(_WIN32)
#define MIREL_MSABI
#else
#define MIREL_MSABI __attribute__((ms_abi))
#endif

#define MIREL_EXPORT extern "C"

namespace mirel {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using usize = std::size_t;

} // namespace mirel
