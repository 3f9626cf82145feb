// Decimal text to float: the table of exact bit patterns and agreement with the C library's
// correctly rounded conversion, at the hard midpoints and over random texts.
#include "module_fixture.h"

#include "config/decimal_float.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace mirel::testing {
namespace {

Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

// Built by appending: GCC 12 at -O3 reports a false -Werror=restrict for a literal plus a
// temporary std::string.
std::string numbered(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

class DecimalFloatTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

u32 bits_of(float f) {
    return std::bit_cast<u32>(f);
}

TEST_F(DecimalFloatTest, ParseFloatTable) {
    struct Case {
        const char* text;
        u32 bits;
    };
    const Case cases[] = {
        {"0.5", 0x3F000000},
        {"2", 0x40000000},
        {"1.5", 0x3FC00000},
        {"25.0", 0x41C80000},
        {"1e1", 0x41200000},
        {"-0.0", 0x80000000},
        {"+0", 0x00000000},
        {".5", 0x3F000000},
        {"5.", 0x40A00000},
        {"0.1", 0x3DCCCCCD},
        {"1E+2", 0x42C80000},
        {"100e-2", 0x3F800000},
        {"16777217", 0x4B800000},     // halfway: to even, down
        {"16777219", 0x4B800002},     // halfway: to even, up
        {"3.4028235e38", 0x7F7FFFFF}, // largest float
        {"3.4028236e38", 0x7F800000}, // past the midpoint to 2^128
        {"1e39", 0x7F800000},
        {"1.17549435e-38", 0x00800000}, // smallest normal
        {"1e-45", 0x00000001},          // smallest subnormal
        {"7e-46", 0x00000000},          // below half of it
        {"7.1e-46", 0x00000001},
        {"1e-9999999999999999999", 0x00000000},
        {"0e99999", 0x00000000},
        {"-1e99999", 0xFF800000},
        {"000000000000000000000000000001.000000000000000000000000000", 0x3F800000},
        {"inf", 0x7F800000},
        {"-Infinity", 0xFF800000},
        {"INF", 0x7F800000},
    };
    for (const Case& c : cases) {
        Result<float> value = config::parse_float(Str::from_cstr(c.text));
        ASSERT_TRUE(value.ok()) << c.text;
        EXPECT_EQ(bits_of(value.value()), c.bits) << c.text;
    }
    for (const char* nan : {"nan", "NaN", "-nan", "+NAN"}) {
        Result<float> value = config::parse_float(Str::from_cstr(nan));
        ASSERT_TRUE(value.ok()) << nan;
        EXPECT_TRUE(std::isnan(value.value())) << nan;
    }
    for (const char* bad :
         {"",   "+",  "-",     ".",       "-.",        "e5",   "1e",   "1e+", "1.2.3", "0x10",
          " 1", "1 ", "1_000", "infinit", "infinityy", "nanx", "in f", "--1", "1e5.0", "1f"}) {
        Result<float> value = config::parse_float(Str::from_cstr(bad));
        ASSERT_FALSE(value.ok()) << bad;
        EXPECT_EQ(value.error().kind(), ErrorKind::InvalidArgument) << bad;
    }
}

// The C library's conversion is correctly rounded; ours must give the same bits.
void expect_like_strtof(const std::string& text) {
    Result<float> ours = config::parse_float(view(text));
    ASSERT_TRUE(ours.ok()) << text;
    float theirs = std::strtof(text.c_str(), nullptr);
    ASSERT_EQ(bits_of(ours.value()), bits_of(theirs)) << text;
}

TEST_F(DecimalFloatTest, ParseFloatRoundsLikeTheCLibrary) {
    // Midpoints between neighbouring floats that round down to the even one, exactly and
    // with a tiny tail either way, also far beyond the digits that decide the rounding:
    // 1 + 2^-24 and 5 * 2^-150 (between the subnormals 2 * 2^-149 and 3 * 2^-149).
    const std::string one_mid = "1.000000059604644775390625";
    const std::string sub_mid = "3.5032461608120426773093239582247903282006548546912894293926707"
                                "09724477706714651503716595470905303955078125e-45";
    for (const std::string& mid : {one_mid, sub_mid}) {
        usize e = mid.find('e') == std::string::npos ? mid.size() : mid.find('e');
        expect_like_strtof(mid);
        for (usize zeros : {usize{10}, usize{300}}) {
            std::string above = mid, below = mid;
            above.insert(e, std::string(zeros, '0') + "1");
            // One less in the last digit, then nines.
            below[e - 1] = char(below[e - 1] - 1);
            below.insert(e, std::string(zeros, '9'));
            expect_like_strtof(above);
            expect_like_strtof(below);
        }
    }
    Result<float> rounded = config::parse_float(view(one_mid + std::string(300, '0') + "1"));
    ASSERT_TRUE(rounded.ok());
    EXPECT_EQ(bits_of(rounded.value()), 0x3F800001u);

    std::mt19937_64 rng(20240611);
    char buffer[64];
    for (int i = 0; i < 20000; ++i) {
        // Every kind of float, shown with a varying number of digits.
        float f = std::bit_cast<float>(u32(rng()));
        if (!std::isfinite(f)) continue;
        int digits = int(rng() % 12) + 1;
        std::snprintf(buffer, sizeof buffer, "%.*e", digits, double(f));
        expect_like_strtof(buffer);
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(f));
        expect_like_strtof(buffer);
    }
    for (int i = 0; i < 20000; ++i) {
        // Random digit strings with random exponents around the float range.
        std::string text = rng() % 2 ? "-" : "";
        int length = int(rng() % 40) + 1;
        for (int k = 0; k < length; ++k) text += char('0' + rng() % 10);
        if (rng() % 2) text.insert(rng() % text.size() + (text[0] == '-'), 1, '.');
        text += numbered("e", int(rng() % 100) - 60);
        expect_like_strtof(text);
    }
}

} // namespace
} // namespace mirel::testing
