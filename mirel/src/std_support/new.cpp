// operator new on the host's allocator, in every form the language and the library call.
#include "std_support/aligned.h"
#include "std_support/failure.h"
#include "sys/fatal.h"
#include "sys/memory.h"

#include <new>

using mirel::usize;
using mirel::std_support::host_alignment;

namespace {

[[noreturn]] void out_of_memory(usize size) {
    mirel::sys::FatalText detail;
    detail.add("operator new of ");
    detail.add_number(size);
    detail.add(" bytes");
    mirel::std_support::library_failure("out of memory", detail.view());
}

void* allocate_aligned(usize size, usize alignment) {
    if (alignment <= host_alignment) return mirel::sys::try_allocate(size);
    usize extra = alignment - 1 + sizeof(void*);
    if (size > ~usize{0} - extra) return nullptr;
    void* block = mirel::sys::try_allocate(size + extra);
    if (!block) return nullptr;
    usize start = (reinterpret_cast<usize>(block) + extra) & ~(alignment - 1);
    reinterpret_cast<void**>(start)[-1] = block;
    return reinterpret_cast<void*>(start);
}

void* allocate_or_fail(usize size, usize alignment = host_alignment) {
    void* p = allocate_aligned(size, alignment);
    if (!p) out_of_memory(size);
    return p;
}

} // namespace

void* operator new(usize size) {
    return allocate_or_fail(size);
}
void* operator new[](usize size) {
    return allocate_or_fail(size);
}
void* operator new(usize size, std::align_val_t alignment) {
    return allocate_or_fail(size, usize(alignment));
}
void* operator new[](usize size, std::align_val_t alignment) {
    return allocate_or_fail(size, usize(alignment));
}
// The tag of the nothrow forms is an object of the library.
constinit const std::nothrow_t std::nothrow{};

// The nothrow forms answer null, as they promise (a temporary buffer of std::stable_sort
// falls back to sorting in place).
void* operator new(usize size, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, host_alignment);
}
void* operator new[](usize size, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, host_alignment);
}
void* operator new(usize size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, usize(alignment));
}
void* operator new[](usize size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return allocate_aligned(size, usize(alignment));
}
