// Placeholder formatting: the forms the log uses, and the limits on width and precision that
// keep a template of any shape from overrunning a buffer or asking for a huge allocation.
#include "module_fixture.h"

#include "sys/format.h"

#include <gtest/gtest.h>

#include <string>

namespace mirel::testing {
namespace {

class FormatTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

std::string text(const String& s) {
    return std::string(s.view().data(), s.size());
}

TEST_F(FormatTest, FormsTheLogUses) {
    struct Case {
        std::string expected;
        String got;
    };
    const Case cases[] = {
        {"a 7 b", format("a {} b", 7)},
        {"-42 18446744073709551615", format("{} {}", -42, ~u64{0})},
        {"-9223372036854775808", format("{}", i64(-9223372036854775807) - 1)},
        {"    42|42    ", format("{:>6}|{:<6}", 42, 42)},
        {"name  |  name", format("{:<6}|{:>6}", "name", Str("name"))},
        {"**x", format("{:*>3}", 'x')},
        {"007 -07", format("{:03} {:03}", 7, -7)},
        {"0x00001f2a 00001F2A 1f2a", format("{:#010x} {:08X} {:x}", 0x1F2A, 0x1F2A, 0x1F2A)},
        {"1.500 -0.250 2", format("{:.3} {:.3} {}", 1.5, -0.25f, 2.0)},
        {"0.000 1", format("{:.3} {:.0}", -0.0001, 0.5)},
        {"NaN inf -inf", format("{} {} {}", __builtin_nan(""), __builtin_inf(), -__builtin_inf())},
        {"true false", format("{} {}", true, false)},
        {"{} {x} }", format("{{}} {{{}}} }}", 'x')},
        {"1 ", format("{} {}", 1)},  // a placeholder without an argument is left out
        {"1", format("{}", 1, 2)},   // an argument without a placeholder is ignored
        {"a {b", format("a {b", 1)}, // an unclosed brace stays as written
        {"1", format("{:.9}", 1)},   // an integer ignores the precision
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.got), c.expected);
}

// Without a precision a float is its shortest text that reads back to it; a precision still
// gives fixed decimals.
TEST_F(FormatTest, AFloatWithoutPrecisionIsItsShortestForm) {
    struct Case {
        std::string expected;
        String got;
    };
    const Case cases[] = {
        {"3 0.1 -2.5 100", format("{} {} {} {}", 3.0f, 0.1f, -2.5f, 100.0f)},
        {"16777216 1e+21 1.5e-7", format("{} {} {}", 16777216.0f, 1e21f, 1.5e-7f)},
        {"0.3 0.333", format("{} {:.3}", 0.3f, 1.0f / 3)},
        {"     1.25|1.25  ", format("{:>9}|{:<6}", 1.25f, 1.25f)},
        {"0.5", format("{}", 0.5)}, // a double a float holds exactly
        // A double a float can't hold keeps its fixed decimals rather than lose digits.
        {"0.100000", format("{}", 0.1)},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.got), c.expected);
}

TEST_F(FormatTest, WidthAndPrecisionAtTheirLimitsAreHonoured) {
    EXPECT_EQ(text(format("{:.9}", 1.5)), "1.500000000");
    EXPECT_EQ(text(format("{:.9}", 0.123456789)), "0.123456789");
    String wide = format("{:255}", 1);
    EXPECT_EQ(wide.size(), 255u);
    EXPECT_EQ(text(wide).back(), '1');
    EXPECT_EQ(format("{:<255}", "x").size(), 255u);
}

TEST_F(FormatTest, WidthOrPrecisionBeyondItsLimitIsWrittenAsTheTemplateHasIt) {
    struct Case {
        const char* tmpl;
        std::string expected;
    };
    // Before the limits: .30 divided by zero, .25 wrote past a 24-byte buffer, and the
    // 27-digit width asked the allocator for about 2^62 bytes.
    const Case cases[] = {
        {"[{:.30}] {}", "[{:.30}] 2"},
        {"[{:.25}] {}", "[{:.25}] 2"},
        {"[{:.10}] {}", "[{:.10}] 2"},
        {"[{:256}] {}", "[{:256}] 2"},
        {"[{:>256}] {}", "[{:>256}] 2"},
        {"[{:0999999999999999999999999999}] {}", "[{:0999999999999999999999999999}] 2"},
        {"[{:123456789012345678901234567}] {}", "[{:123456789012345678901234567}] 2"},
        {"[{:5.99999999999999999999999}] {}", "[{:5.99999999999999999999999}] 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        // Every kind of argument: the limit is the template's, whatever it formats.
        EXPECT_EQ(text(format(Str::from_cstr(c.tmpl), 1.5, 2)), c.expected);
        EXPECT_EQ(text(format(Str::from_cstr(c.tmpl), 1, 2)), c.expected);
        EXPECT_EQ(text(format(Str::from_cstr(c.tmpl), "one", 2)), c.expected);
    }
}

} // namespace
} // namespace mirel::testing
