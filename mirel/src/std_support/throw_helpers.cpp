// The helpers the library's headers call where they would throw, and abort, which they call
// where they would throw without exceptions: each ends on the fatal path naming what failed.
#include "std_support/failure.h"
#include "sys/c_format.h"
#include "sys/fatal.h"

#include <bits/functexcept.h>

using mirel::Str;
using mirel::std_support::library_failure;

// Those of iostreams, threads and futures are left out on purpose: that part of the library
// is not in the image, and a mod using it fails to link with a message that says so.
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
}
