// The printf-style messages of the standard library's checks, as they reach a fatal line:
// the conversions the library uses, and anything else kept readable and never read past.
#include "sys/c_format.h"

#include <gtest/gtest.h>

#include <string>

namespace mirel::testing {
namespace {

std::string formatted(const char* format, ...) {
    sys::FatalText out;
    va_list args;
    va_start(args, format);
    sys::add_c_format(out, format, args);
    va_end(args);
    return std::string(out.view().data(), out.view().size());
}

TEST(CFormat, WritesTheLibrarysMessages) {
    struct Case {
        std::string got;
        std::string expected;
    };
    const Case cases[] = {
        {formatted("vector::_M_range_check: __n (which is %zu) >= this->size() (which is %zu)",
                   usize(7), usize(3)),
         "vector::_M_range_check: __n (which is 7) >= this->size() (which is 3)"},
        {formatted("%s: __pos (which is %zu) > this->size() (which is %zu)", "basic_string::substr",
                   usize(9), usize(5)),
         "basic_string::substr: __pos (which is 9) > this->size() (which is 5)"},
        {formatted("%zu %zu", usize(0), ~usize{0}), "0 18446744073709551615"},
        {formatted("100%% of %s", static_cast<const char*>(nullptr)), "100% of (null)"},
        {formatted("no conversion"), "no conversion"},
        {formatted(""), ""},
        // Its argument's size is unknown: the rest is copied as written, no argument read.
        {formatted("%d then %zu", 5, usize(6)), "%d then %zu"},
        {formatted("%zu then %lu", usize(4), 5ul), "4 then %lu"},
        {formatted("ends with %"), "ends with %"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(CFormat, KeepsWithinTheFatalLine) {
    std::string long_text(600, 'x');
    std::string got = formatted("%s and more", long_text.c_str());
    EXPECT_EQ(got, std::string(511, 'x'));
}

} // namespace
} // namespace mirel::testing
