/*
 * Heap calls passed on to the host's allocator, looked up through the link table on each call.
 * try_allocate() reports failure as null, while allocate() and reallocate() make it fatal.
 */
#include "sys/memory.h"

#include "sys/fatal.h"
#include "sys/link.h"

namespace mirel::sys {

void* try_allocate(usize size) {
    using Fn = void*(MIREL_MSABI*)(usize);
    auto fn = reinterpret_cast<Fn>(link::service(Service::Allocate));
    // A size of 0 asks for one byte, so null can be read as failure.
    return fn ? fn(size ? size : 1) : nullptr;
}

void* allocate(usize size) {
    void* p = try_allocate(size);
    if (!p) MIREL_FATAL("out of memory");
    return p;
}

void* reallocate(void* ptr, usize size) {
    using Fn = void*(MIREL_MSABI*)(void*, usize);
    auto fn = reinterpret_cast<Fn>(link::service(Service::Reallocate));
    void* p = fn ? fn(ptr, size ? size : 1) : nullptr;
    if (!p) MIREL_FATAL("out of memory");
    return p;
}

void release(void* ptr) {
    if (!ptr) return;
    using Fn = void(MIREL_MSABI*)(void*);
    if (auto fn = reinterpret_cast<Fn>(link::service(Service::Free))) fn(ptr);
}

} // namespace mirel::sys
