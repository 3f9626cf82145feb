// The function other mods call through this mod's bus slot.
#pragma once

#include "sys/abi.h"

namespace mirel {

MIREL_MSABI i32 bus_entry(u32 op, const char* name, u64 name_length, const u8* arguments,
                          u64 argument_length, u8* output, u64 output_capacity, u64* output_length);

} // namespace mirel
