// Addresses that belong to the one measured game build. On any other build those addresses
// hold other code or data, so they are used only when the build stamp matches.
#pragma once

#include "sys/abi.h"

namespace mirel::engine {

namespace fixed {
inline constexpr u32 player_pointer = 0x0AB56E38;
} // namespace fixed

// Game image base + `relative` on the measured build; 0 on any other build or without a
// base. The first refusal is logged once.
u64 fixed_address(u32 relative);

void reset_for_tests();

} // namespace mirel::engine
