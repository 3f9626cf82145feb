// Reading a value from an address of the game or of a mapped image: unaligned-safe, since the
// offsets put values wherever their structures do.
#pragma once

#include "sys/abi.h"

namespace mirel {

template <typename T>
T load_at(u64 address) {
    T value;
    __builtin_memcpy(&value, reinterpret_cast<const void*>(address), sizeof(value));
    return value;
}

} // namespace mirel
