// Decoding one scalar value, the step the UTF-8 checks and the trimming walk with.
#include "module_fixture.h"

#include "sys/utf8.h"

#include <string>

namespace mirel::testing {
namespace {

// Passes the length along, so the one-byte string holding a NUL isn't taken for an empty one.
Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

// When decodes is false, scalar and length are never compared; the zeros in those rows are
// fillers.
struct DecodeCase {
    const char* what;
    std::string bytes;
    usize pos;
    bool decodes;
    u32 scalar;
    usize length;
};

TEST(Utf8Decode, OneScalarAtAPosition) {
    // E2 82 AC carries the bits 2, 02 and 2C, which join to 0x20AC. Among the rejected rows, C0 80
    // would spell 0 in two bytes, ED A0 80 the surrogate 0xD800, and F4 90 80 80 would be
    // 0x110000, one past the largest scalar.
    const DecodeCase cases[] = {
        {"ascii", "a", 0, true, 'a', 1},
        {"nul byte", std::string(1, '\0'), 0, true, 0, 1},
        {"two bytes", "\xC2\xA0", 0, true, 0xA0, 2},
        {"three bytes", "\xE2\x82\xAC", 0, true, 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0, true, 0x1F600, 4},
        {"largest scalar", "\xF4\x8F\xBF\xBF", 0, true, 0x10FFFF, 4},
        {"after the start", "ab\xE2\x82\xAC", 2, true, 0x20AC, 3},
        {"only the first of several", "\xC3\xA9\xC3\xA9", 0, true, 0xE9, 2},
        {"overlong two bytes", "\xC0\x80", 0, false, 0, 0},
        {"overlong three bytes", "\xE0\x80\x80", 0, false, 0, 0},
        {"overlong four bytes", "\xF0\x80\x80\x80", 0, false, 0, 0},
        {"surrogate", "\xED\xA0\x80", 0, false, 0, 0},
        {"above the largest", "\xF4\x90\x80\x80", 0, false, 0, 0},
        {"lone continuation", "\x80", 0, false, 0, 0},
        {"cut short at the end", "\xE2\x82", 0, false, 0, 0},
        {"cut short by ascii", "\xE2\x82z", 0, false, 0, 0},
        {"inside a sequence", "\xE2\x82\xAC", 1, false, 0, 0},
        {"at the end", "ab", 2, false, 0, 0},
        {"empty", "", 0, false, 0, 0},
    };
    for (const DecodeCase& c : cases) {
        Optional<utf8::Decoded> decoded = utf8::decode(view(c.bytes), c.pos);
        // Fatal on a mismatch, because value() below needs a decoded result.
        ASSERT_EQ(decoded.has_value(), c.decodes) << c.what;
        if (!c.decodes) continue;
        EXPECT_EQ(decoded.value().scalar, c.scalar) << c.what;
        EXPECT_EQ(decoded.value().length, c.length) << c.what;
    }
}

TEST(Utf8Decode, ValidTakesOnlyWholeShortestFormText) {
    for (const char* text : {"", "plain", "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80!"})
        EXPECT_TRUE(utf8::valid(Str::from_cstr(text))) << text;
    // In turn: a sequence cut short at the end, an overlong '/', a lone continuation byte, a
    // surrogate, and a byte that can't start a sequence.
    for (const char* text : {"caf\xC3", "\xC0\xAF", "a\x80z", "\xED\xB0\x80", "ok\xF8"})
        EXPECT_FALSE(utf8::valid(Str::from_cstr(text))) << text;
}

} // namespace
} // namespace mirel::testing
