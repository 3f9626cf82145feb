// The configuration syntax: lines to entries and errors, sections, the value readers and
// the decimal-to-float conversion behind read_float.
#include "module_fixture.h"

#include "config/parse.h"
#include "sys/utf8.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string str(Str s) {
    return std::string(s.data(), s.size());
}
Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

struct Parsed {
    Pairs entries;
    std::vector<std::string> errors; // as describe() shows them
};

Parsed parse_text(const std::string& text) {
    config::ParseResult result = config::parse(view(text));
    Parsed out;
    for (const ConfigEntry& e : result.entries) out.entries.emplace_back(str(e.key), str(e.value));
    for (const config::ParseError& e : result.errors)
        out.errors.push_back(str(config::describe(e)));
    return out;
}

class ConfigParseTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

struct ParseCase {
    const char* name;
    std::string text;
    Pairs entries;
    std::vector<std::string> errors;
};

TEST_F(ConfigParseTest, LinesBecomeEntriesAndErrors) {
    const std::vector<ParseCase> cases = {
        {"plain key before any header is ours", "enabled=yes", {{"mirel.enabled", "yes"}}, {}},
        {"dotted key before any header keeps its section",
         "keys.menu = F9\nMod.Speed = 2",
         {{"keys.menu", "F9"}, {"mod.speed", "2"}},
         {}},
        {"header and key are lower-cased, the value is not",
         "[Speech]\nSize = 1.5\nMode = Subtitles",
         {{"speech.size", "1.5"}, {"speech.mode", "Subtitles"}},
         {}},
        {"dotted key inside a section", "[mod]\na.b = 1", {{"mod.a.b", "1"}}, {}},
        {"header name trimmed, comment after it",
         "[ keys ] # bindings\nmenu = F9",
         {{"keys.menu", "F9"}},
         {}},
        {"hash inside a basic string is text", "x = \"a # b\" # note", {{"mirel.x", "a # b"}}, {}},
        {"hash ends a bare value", "x = a # b", {{"mirel.x", "a"}}, {}},
        {"escapes resolve", R"(x = "q\"b\\s\nn\tt")", {{"mirel.x", "q\"b\\s\nn\tt"}}, {}},
        {"literal string keeps backslashes", R"(x = 'a\b\d')", {{"mirel.x", R"(a\b\d)"}}, {}},
        {"empty strings are values", "x = \"\"\ny = ''", {{"mirel.x", ""}, {"mirel.y", ""}}, {}},
        {"inner spaces of a string stay", "x = \"  a  \"", {{"mirel.x", "  a  "}}, {}},
        {"first = splits", "x = a=b", {{"mirel.x", "a=b"}}, {}},
        {"unterminated string, next line still read",
         "x = \"abc\ny = 1",
         {{"mirel.y", "1"}},
         {"line 1: string without a closing `\"`"}},
        {"escaped quote does not close",
         R"(x = "abc\")",
         {},
         {"line 1: string without a closing `\"`"}},
        {"unknown escape", R"(x = "a\qb")", {}, {R"(line 1: unknown escape (use \" \\ \n \t))"}},
        {"backslash as the last character",
         "x = \"a\\",
         {},
         {R"(line 1: unknown escape (use \" \\ \n \t))"}},
        {"text after a closing quote",
         "x = \"a\" b\ny = 'a' b",
         {},
         {"line 1: unexpected text after the closing quote",
          "line 2: unexpected text after the closing quote"}},
        {"unterminated literal", "x = 'abc", {}, {"line 1: string without a closing `'`"}},
        {"arrays and inline tables",
         "x = [1, 2]\nx = { a = 1 }",
         {},
         {"line 1: arrays and inline tables are not supported",
          "line 2: arrays and inline tables are not supported"}},
        {"missing value",
         "x =\ny = # only a comment\nz =   ",
         {},
         {"line 1: missing value", "line 2: missing value", "line 3: missing value"}},
        {"no equals sign", "just words", {}, {"line 1: expected `key = value`"}},
        {"bad keys",
         "two words = 1\n= 1\n.a = 1\na. = 1\na..b = 1\nk\xC3\xA9y = 1\na/b = 1",
         {},
         {"line 1: bad key (use letters, digits, `_`, `-` and `.`)",
          "line 2: bad key (use letters, digits, `_`, `-` and `.`)",
          "line 3: bad key (use letters, digits, `_`, `-` and `.`)",
          "line 4: bad key (use letters, digits, `_`, `-` and `.`)",
          "line 5: bad key (use letters, digits, `_`, `-` and `.`)",
          "line 6: bad key (use letters, digits, `_`, `-` and `.`)",
          "line 7: bad key (use letters, digits, `_`, `-` and `.`)"}},
        {"good key characters", "A_b-C.9 = 1", {{"a_b-c.9", "1"}}, {}},
        {"header errors",
         "[[tables]]\n[open\n[a] b\n[]\n[bad name]",
         {},
         {"line 1: arrays of tables (`[[...]]`) are not supported",
          "line 2: section header without `]`", "line 3: unexpected text after the section header",
          "line 4: bad section name", "line 5: bad section name"}},
        {"a bad header keeps the section before it",
         "[speech]\n[bad..name]\nsize = 2",
         {{"speech.size", "2"}},
         {"line 2: bad section name"}},
        {"a bad first header leaves no section open",
         "[.x]\nenabled = no",
         {{"mirel.enabled", "no"}},
         {"line 1: bad section name"}},
        {"blank and comment lines count",
         "\n# comment\n   \n\tbroken",
         {},
         {"line 4: expected `key = value`"}},
        {"byte-order marks at a line's start go",
         "\xEF\xBB\xBF\xEF\xBB\xBF[speech]\nsize = 1\n\xEF\xBB\xBF# note\n\xEF\xBB\xBF  ambient = "
         "no",
         {{"speech.size", "1"}, {"speech.ambient", "no"}},
         {}},
        {"a byte-order mark elsewhere is text",
         "x = a\xEF\xBB\xBF",
         {{"mirel.x", "a\xEF\xBB\xBF"}},
         {}},
        {"unicode white space is trimmed",
         "\xE3\x80\x80 x \xC2\xA0=\xE2\x80\x83 v \xE2\x80\xA8\n\xE2\x80\x89[speech]\xC2\x85",
         {{"mirel.x", "v"}},
         {}},
        {"zero-width space is not white space",
         "x = \xE2\x80\x8Bv",
         {{"mirel.x", "\xE2\x80\x8Bv"}},
         {}},
    };
    for (const ParseCase& c : cases) {
        Parsed got = parse_text(c.text);
        EXPECT_EQ(got.entries, c.entries) << c.name;
        EXPECT_EQ(got.errors, c.errors) << c.name;
    }
}

TEST_F(ConfigParseTest, CrLfEndsParseLikeLfEnds) {
    const std::string lf = "enabled = no\n[speech]\nmode = \"a b\" # c\nbad line\n\n"
                           "x = 'lit'\n[keys]\nmenu = F9";
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Parsed a = parse_text(lf), b = parse_text(crlf), c = parse_text(crlf + "\r\n");
    EXPECT_EQ(a.entries.size(), 4u);
    EXPECT_EQ(a.errors, std::vector<std::string>{"line 4: expected `key = value`"});
    EXPECT_EQ(b.entries, a.entries);
    EXPECT_EQ(b.errors, a.errors);
    EXPECT_EQ(c.entries, a.entries);
    EXPECT_EQ(c.errors, a.errors);
}

Pairs section_of(const std::vector<std::string>& texts, const char* name) {
    Vec<ConfigEntry> merged;
    for (const std::string& text : texts)
        for (ConfigEntry& e : config::parse(view(text)).entries) merged.push(std::move(e));
    Pairs out;
    for (const config::SectionPair& p : config::section(merged, Str::from_cstr(name)))
        out.emplace_back(str(p.key), str(p.value));
    return out;
}

TEST_F(ConfigParseTest, SectionKeepsFirstPositionAndLastValue) {
    EXPECT_EQ(section_of({"[speech]\nsize = 1\nmode = a\nsize = 2"}, "speech"),
              (Pairs{{"size", "2"}, {"mode", "a"}}));
    // Across texts appended one after another, the later text wins.
    EXPECT_EQ(
        section_of({"enabled = no\nupdate = no", "[mirel]\nenabled = yes\nlog_file = no"}, "mirel"),
        (Pairs{{"enabled", "yes"}, {"update", "no"}, {"log_file", "no"}}));
    // Sub-sections belong to their parent with the rest of the key.
    EXPECT_EQ(section_of({"[mirel.extra]\nname = x\n[mirelx]\ny = 1\n[mirel]\nz = 2"}, "mirel"),
              (Pairs{{"extra.name", "x"}, {"z", "2"}}));
    // Keys are stored lower-cased; the name is compared exactly.
    EXPECT_EQ(section_of({"[Speech]\nsize = 1"}, "Speech"), Pairs{});
    EXPECT_EQ(section_of({"[keys]\na = 1"}, "speech"), Pairs{});
}

// Built by appending: GCC 12 at -O3 reports a false -Werror=restrict for a literal plus a
// temporary std::string.
std::string numbered(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

TEST_F(ConfigParseTest, SectionOfManyRepeatedKeys) {
    // Enough pairs to take the sorting path through every group shape.
    std::string text = "[mod]\n";
    for (int i = 0; i < 300; ++i)
        text += numbered("k", i % 37) + " = " + std::to_string(i) + "\n";
    Pairs got = section_of({text}, "mod");
    ASSERT_EQ(got.size(), 37u);
    for (int k = 0; k < 37; ++k) {
        int last = k + 37 * ((299 - k) / 37);
        EXPECT_EQ(got[k], (std::pair<std::string, std::string>{numbered("k", k),
                                                               std::to_string(last)}));
    }
}

TEST_F(ConfigParseTest, ReadBool) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"true", 1},  {"YES", 1},     {" ON ", 1}, {"1", 1},    {"\xC2\xA0on\xE3\x80\x80", 1},
        {"false", 0}, {"No", 0},      {"Off", 0},  {"0", 0},    {"2", -1},
        {"", -1},     {"enable", -1}, {"t", -1},   {"o n", -1}, {"truee", -1},
    };
    for (const auto& [text, want] : cases) {
        bool value = want != 1; // the opposite, to see that it is written
        bool ok = config::read_bool(view(text), value);
        EXPECT_EQ(ok, want >= 0) << text;
        // A bad value leaves the variable alone.
        EXPECT_EQ(value, want >= 0 ? want == 1 : true) << text;
    }
}

TEST_F(ConfigParseTest, ReadUint) {
    struct Case {
        std::string text;
        bool ok;
        u64 value;
    };
    const std::vector<Case> cases = {
        {"0", true, 0},
        {"1_000", true, 1000},
        {"_1__0_", true, 10},
        {"0x1F", true, 31},
        {"0XfF", true, 255},
        {"0_x1f", true, 31},
        {"0x+10", true, 16},
        {"+7", true, 7},
        {" 42\xE2\x80\x82", true, 42},
        {"007", true, 7},
        {"18446744073709551615", true, ~u64{0}},
        {"0xFFFFFFFFFFFFFFFF", true, ~u64{0}},
        {"0x", false, 0},
        {"0x_", false, 0},
        {"-1", false, 0},
        {"18446744073709551616", false, 0},
        {"0x10000000000000000", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"_", false, 0},
        {"++1", false, 0},
        {"+0x1", false, 0},
        {"1 2", false, 0},
        {"12a", false, 0},
        {"0x1g", false, 0},
        {"1.0", false, 0},
    };
    for (const Case& c : cases) {
        u64 value = 12345;
        EXPECT_EQ(config::read_uint(view(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
    }
}

TEST_F(ConfigParseTest, ReadTextTrimsOnlyTheEnds) {
    EXPECT_EQ(str(config::read_text("\t a b \xE2\x80\xAF")), "a b");
    EXPECT_EQ(str(config::read_text("   ")), "");
}

TEST_F(ConfigParseTest, ReadFloatChecksTheRange) {
    struct Case {
        std::string text;
        bool ok;
        float value;
    };
    const std::vector<Case> cases = {
        {"0.5", true, 0.5f},   {"2", true, 2.0f},    {" 1.25\xC2\xA0", true, 1.25f},
        {"2.0e0", true, 2.0f}, {"5e-1", true, 0.5f}, {"2.01", false, 0},
        {"0.49", false, 0},    {"inf", false, 0},    {"-inf", false, 0},
        {"nan", false, 0},     {"", false, 0},       {"1,5", false, 0},
        {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        float value = -7.0f;
        EXPECT_EQ(config::read_float(view(c.text), 0.5f, 2.0f, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : -7.0f) << c.text;
    }
    // Both ends of the range are inclusive; a huge range still refuses infinity.
    float value = 1.0f;
    EXPECT_TRUE(config::read_float("-0.0", 0.0f, 30.0f, value));
    EXPECT_TRUE(std::signbit(value));
    EXPECT_FALSE(config::read_float("infinity", -3.4e38f, 3.4e38f, value));
    EXPECT_TRUE(config::read_float("3.4e38", -3.4e38f, 3.4e38f, value));
}

u32 bits_of(float f) {
    return std::bit_cast<u32>(f);
}

TEST_F(ConfigParseTest, ParseFloatTable) {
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
        float value = 0;
        ASSERT_TRUE(config::parse_float(Str::from_cstr(c.text), value)) << c.text;
        EXPECT_EQ(bits_of(value), c.bits) << c.text;
    }
    for (const char* nan : {"nan", "NaN", "-nan", "+NAN"}) {
        float value = 0;
        ASSERT_TRUE(config::parse_float(Str::from_cstr(nan), value)) << nan;
        EXPECT_TRUE(std::isnan(value)) << nan;
    }
    for (const char* bad :
         {"",   "+",  "-",     ".",       "-.",        "e5",   "1e",   "1e+", "1.2.3", "0x10",
          " 1", "1 ", "1_000", "infinit", "infinityy", "nanx", "in f", "--1", "1e5.0", "1f"}) {
        float value = 0;
        EXPECT_FALSE(config::parse_float(Str::from_cstr(bad), value)) << bad;
    }
}

// The C library's conversion is correctly rounded; ours must give the same bits.
void expect_like_strtof(const std::string& text) {
    float ours = 0;
    ASSERT_TRUE(config::parse_float(view(text), ours)) << text;
    float theirs = std::strtof(text.c_str(), nullptr);
    ASSERT_EQ(bits_of(ours), bits_of(theirs)) << text;
}

TEST_F(ConfigParseTest, ParseFloatRoundsLikeTheCLibrary) {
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
    float rounded = 0;
    ASSERT_TRUE(config::parse_float(view(one_mid + std::string(300, '0') + "1"), rounded));
    EXPECT_EQ(bits_of(rounded), 0x3F800001u);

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

TEST_F(ConfigParseTest, Utf8TrimTakesEveryWhiteSpaceCharacter) {
    // Every character of the White_Space property, as UTF-8.
    const char* spaces[] = {"\t",           "\n",           "\v",
                            "\f",           "\r",           " ",
                            "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
                            "\xE2\x80\x80", "\xE2\x80\x85", "\xE2\x80\x8A",
                            "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF",
                            "\xE2\x81\x9F", "\xE3\x80\x80"};
    for (const char* s : spaces) {
        std::string text = std::string(s) + "a" + s + "b" + s + s;
        EXPECT_EQ(str(utf8::trim(view(text))), std::string("a") + s + "b") << text;
    }
    // Look-alikes that are not white space, and broken sequences, stop the trimming.
    for (const char* kept :
         {"\xE2\x80\x8B", "\xEF\xBB\xBF", "\xE1\xA0\x8E", "\xC2", "\x80", "\xE3\x80"}) {
        std::string text = std::string(kept) + "x" + kept;
        EXPECT_EQ(str(utf8::trim(view(text))), text) << text;
    }
    EXPECT_EQ(str(utf8::trim(" \xF0\x9F\x98\x80 ")), "\xF0\x9F\x98\x80");
}

} // namespace
} // namespace mirel::testing
