// Floats as their shortest decimal text: known texts, and over a spread of bit patterns the
// same digits as the C++ library's shortest form, reading back to the same bits.
#include "module_fixture.h"

#include "config/decimal_float.h"
#include "config/float_text.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace mirel::testing {
namespace {

std::string text_of(float v) {
    String out;
    config::append_shortest(out, v);
    return std::string(out.view().data(), out.size());
}

// The significant digits of a number's text, without sign, point, exponent or leading and
// trailing zeros.
std::string digits_of(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    digits = digits.substr(first);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    return digits;
}

class FloatTextTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

TEST_F(FloatTextTest, KnownTexts) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {1.0f, "1"},
        {100.0f, "100"},
        {0.1f, "0.1"},
        {-0.5f, "-0.5"},
        {1280.0f, "1280"},
        {33.333332f, "33.333332"},
        {16777216.0f, "16777216"},
        {1e20f, "100000000000000000000"},
        {1e21f, "1e+21"},
        {0.000001f, "0.000001"},
        {1.5e-7f, "1.5e-7"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        // Just below a power of two, where the gap above and below differ.
        {std::bit_cast<float>(0x4B800000u), "16777216"},
        {std::bit_cast<float>(0x3F7FFFFFu), "0.99999994"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

TEST_F(FloatTextTest, ShortestAndReadsBackAcrossTheRange) {
    int checked = 0;
    // Every 100003rd pattern, plus each power of two and its neighbours.
    std::vector<std::uint32_t> patterns;
    for (std::uint64_t bits = 1; bits < 0x7F800000u; bits += 100003)
        patterns.push_back(std::uint32_t(bits));
    for (std::uint32_t field = 1; field < 255; ++field)
        for (std::uint32_t delta : {0u, 1u, 0xFFFFFFFFu}) patterns.push_back((field << 23) + delta);
    for (std::uint32_t bits : patterns) {
        float value = std::bit_cast<float>(bits);
        std::string mine = text_of(value);
        char theirs[64];
        auto end =
            std::to_chars(theirs, theirs + sizeof(theirs), value, std::chars_format::scientific)
                .ptr;
        std::string expected(theirs, end);
        ASSERT_EQ(digits_of(mine), digits_of(expected)) << std::hex << bits << " " << mine;
        Result<float> back = config::parse_float(Str(mine.data(), mine.size()));
        ASSERT_TRUE(back.ok()) << mine;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back.value()), bits) << mine;
        ++checked;
    }
    EXPECT_GT(checked, 20000);
}

} // namespace
} // namespace mirel::testing
