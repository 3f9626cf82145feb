// What the standard library's headers ask of the image they are compiled into, so that a mod
// may use `std::vector`, `std::string`, `std::optional`, `<algorithm>` and the rest of the
// library that needs nothing but memory: `operator new` and `delete` on the host's allocator,
// the library's throw helpers, and the few C functions its character traits call. Built into
// a mod's DLL only: test programs keep their own C++ runtime.
//
// Mods are built without exceptions, so every helper that would throw ends the process on
// the fatal path instead, with a line that names the mod and what failed.
#include "mirel/mod.h"
#include "sys/c_format.h"
#include "sys/fatal.h"
#include "sys/memory.h"

#include <bits/allocator.h>
#include <bits/functexcept.h>

using mirel::Str;
using mirel::usize;

namespace {

[[noreturn]] void library_failure(Str what, Str detail = {}) {
    mirel::sys::FatalText line;
    line.add("mod `");
    line.add(mirel::linked_mod.name);
    line.add("`: ");
    line.add(what);
    if (!detail.empty()) {
        line.add(": ");
        line.add(detail);
    }
    mirel::sys::fatal(line.view());
}

[[noreturn]] void out_of_memory(usize size) {
    mirel::sys::FatalText detail;
    detail.add("operator new of ");
    detail.add_number(size);
    detail.add(" bytes");
    library_failure("out of memory", detail.view());
}

// The host's memory suits any object of the default alignment; a stricter one gets a larger
// block with the host's own pointer kept just before the aligned address.
constexpr usize host_alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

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

void release_aligned(void* ptr, usize alignment) {
    if (!ptr) return;
    mirel::sys::release(alignment <= host_alignment ? ptr : static_cast<void**>(ptr)[-1]);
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

// The helpers the headers call where they would throw. Those of iostreams, threads and
// futures are left out on purpose: that part of the library is not in the image, and a mod
// using it fails to link with a message that says so.
namespace std {

#define MIREL_THROW_WITH_TEXT(helper, exception)                                                   \
    void helper(const char* what) {                                                                \
        library_failure(exception, Str::from_cstr(what));                                          \
    }
#define MIREL_THROW_PLAIN(helper, exception)                                                       \
    void helper() {                                                                                \
        library_failure(exception);                                                                \
    }

MIREL_THROW_WITH_TEXT(__throw_logic_error, "std::logic_error")
MIREL_THROW_WITH_TEXT(__throw_domain_error, "std::domain_error")
MIREL_THROW_WITH_TEXT(__throw_invalid_argument, "std::invalid_argument")
MIREL_THROW_WITH_TEXT(__throw_length_error, "std::length_error")
MIREL_THROW_WITH_TEXT(__throw_out_of_range, "std::out_of_range")
MIREL_THROW_WITH_TEXT(__throw_runtime_error, "std::runtime_error")
MIREL_THROW_WITH_TEXT(__throw_range_error, "std::range_error")
MIREL_THROW_WITH_TEXT(__throw_overflow_error, "std::overflow_error")
MIREL_THROW_WITH_TEXT(__throw_underflow_error, "std::underflow_error")
MIREL_THROW_PLAIN(__throw_bad_exception, "std::bad_exception")
MIREL_THROW_PLAIN(__throw_bad_alloc, "std::bad_alloc: more memory than an allocator can give")
MIREL_THROW_PLAIN(__throw_bad_array_new_length, "std::bad_array_new_length")
MIREL_THROW_PLAIN(__throw_bad_cast, "std::bad_cast")
MIREL_THROW_PLAIN(__throw_bad_typeid, "std::bad_typeid")
MIREL_THROW_PLAIN(__throw_bad_function_call,
                  "std::bad_function_call: an empty std::function called")

#undef MIREL_THROW_WITH_TEXT
#undef MIREL_THROW_PLAIN

// vector::at, string::substr, array::at, string_view::substr and their kind name the index
// and the size.
void __throw_out_of_range_fmt(const char* format, ...) {
    mirel::sys::FatalText detail;
    va_list args;
    va_start(args, format);
    mirel::sys::add_c_format(detail, format, args);
    va_end(args);
    library_failure("std::out_of_range", detail.view());
}

} // namespace std

extern "C" {

// Without exceptions, the checks of std::optional::value, std::get of a variant and
// std::any_cast call abort, and so does a mod that calls it itself.
[[noreturn]] void abort() {
    library_failure("abort called (a check of the standard library, such as the value of an "
                    "empty std::optional, or the mod's own call)");
}

// In the vtable of a class with a pure virtual function, called only through a broken
// object (a call from its constructor or destructor).
[[noreturn]] void __cxa_pure_virtual() {
    library_failure("a pure virtual function was called");
}

// Character traits call these for strings and string views; the host forwards only memcpy,
// memmove, memset and memcmp. Plain loops: the image is built without
// turning loops back into such calls.
usize strlen(const char* text) {
    usize n = 0;
    while (text[n]) ++n;
    return n;
}
void* memchr(const void* bytes, int value, usize count) {
    auto p = static_cast<const unsigned char*>(bytes);
    for (usize i = 0; i < count; ++i)
        if (p[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p + i);
    return nullptr;
}
usize wcslen(const wchar_t* text) {
    usize n = 0;
    while (text[n]) ++n;
    return n;
}
// The Windows headers have these inline, but code built without optimisation calls them; so
// this file must not include those headers (their bodies would be defined twice).
wchar_t* wmemchr(const wchar_t* text, wchar_t value, usize count) {
    for (usize i = 0; i < count; ++i)
        if (text[i] == value) return const_cast<wchar_t*>(text + i);
    return nullptr;
}
int wmemcmp(const wchar_t* a, const wchar_t* b, usize count) {
    for (usize i = 0; i < count; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}
wchar_t* wmemcpy(wchar_t* to, const wchar_t* from, usize count) {
    mirel::sys::copy_bytes(to, from, count * sizeof(wchar_t));
    return to;
}
wchar_t* wmemmove(wchar_t* to, const wchar_t* from, usize count) {
    mirel::sys::move_bytes(to, from, count * sizeof(wchar_t));
    return to;
}
wchar_t* wmemset(wchar_t* to, wchar_t value, usize count) {
    for (usize i = 0; i < count; ++i) to[i] = value;
    return to;
}
}

// The headers declare these instantiations as made in the library; a mod built without
// optimisation calls their members instead of inlining them.
template class std::allocator<char>;
template class std::allocator<wchar_t>;
