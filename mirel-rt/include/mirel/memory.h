// Memory from the host's allocator, and the byte operations every container uses.
#pragma once

#include "mirel/abi.h"

#include <new>

namespace mirel::sys {

// Never returns null: an exhausted allocation is fatal.
void* allocate(usize size);
// Null when the host has no memory to give (or no allocator), for callers that answer that
// themselves.
void* try_allocate(usize size);
void* reallocate(void* ptr, usize size);
void release(void* ptr);

inline void copy_bytes(void* dst, const void* src, usize n) {
    if (n) __builtin_memcpy(dst, src, n);
}
inline bool bytes_equal(const void* a, const void* b, usize n) {
    return n == 0 || __builtin_memcmp(a, b, n) == 0;
}

template <typename T, typename... Args>
T* create(Args&&... args) {
    return ::new (allocate(sizeof(T))) T(static_cast<Args&&>(args)...);
}

template <typename T>
void destroy(T* p) {
    if (p) {
        p->~T();
        release(p);
    }
}

} // namespace mirel::sys
