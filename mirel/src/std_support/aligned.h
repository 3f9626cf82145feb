// Blocks more aligned than the host's allocator promises.
#pragma once

#include "sys/abi.h"

namespace mirel::std_support {

// The host's memory suits any object of the default alignment; a stricter one gets a larger
// block with the host's own pointer kept just before the aligned address.
inline constexpr usize host_alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

} // namespace mirel::std_support
