// operator delete on the host's allocator, in every form the language and the library call.
// A class with a virtual destructor (a mod's menu source) names it in its vtable, so every mod
// takes this file, and only this one, even without using the standard library.
#include "std_support/aligned.h"
#include "sys/memory.h"

#include <new>

using mirel::usize;
using mirel::std_support::host_alignment;

namespace {

void release_aligned(void* ptr, usize alignment) {
    if (!ptr) return;
    mirel::sys::release(alignment <= host_alignment ? ptr : static_cast<void**>(ptr)[-1]);
}

} // namespace

void operator delete(void* ptr) noexcept {
    mirel::sys::release(ptr);
}
void operator delete[](void* ptr) noexcept {
    mirel::sys::release(ptr);
}
void operator delete(void* ptr, usize) noexcept {
    mirel::sys::release(ptr);
}
void operator delete[](void* ptr, usize) noexcept {
    mirel::sys::release(ptr);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept {
    mirel::sys::release(ptr);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept {
    mirel::sys::release(ptr);
}
void operator delete(void* ptr, std::align_val_t alignment) noexcept {
    release_aligned(ptr, usize(alignment));
}
void operator delete[](void* ptr, std::align_val_t alignment) noexcept {
    release_aligned(ptr, usize(alignment));
}
void operator delete(void* ptr, usize, std::align_val_t alignment) noexcept {
    release_aligned(ptr, usize(alignment));
}
void operator delete[](void* ptr, usize, std::align_val_t alignment) noexcept {
    release_aligned(ptr, usize(alignment));
}
void operator delete(void* ptr, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    release_aligned(ptr, usize(alignment));
}
void operator delete[](void* ptr, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    release_aligned(ptr, usize(alignment));
}
