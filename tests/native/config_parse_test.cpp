// The configuration syntax: lines to entries and errors, sections and the value readers.
#include "module_fixture.h"

#include "config/parse.h"
#include "sys/utf8.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the bytes by length, so the result stays usable after the parse result or list that the
// Str came from is gone, and a zero byte inside the text would not cut it short.
std::string str(Str s) {
    return std::string(s.data(), s.size());
}
// Borrows the string's buffer without copying. The string must stay alive and unchanged for as
// long as the Str is read.
Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

// Both lists hold owned std::string copies, so they can be compared and printed by the test macros
// after the parser's own result has been destroyed.
struct Parsed {
    Pairs entries;
    std::vector<std::string> errors; // as describe() shows them
};

// Copies entries and errors out in the order the parser gave them. The tests compare whole lists,
// so a change of order fails them just like a change of text.
Parsed parse_text(const std::string& text) {
    config::ParseResult result = config::parse(view(text));
    Parsed out;
    for (const ConfigEntry& e : result.entries)
        out.entries.emplace_back(str(e.key()), str(e.value()));
    for (const config::ParseError& e : result.errors)
        out.errors.push_back(str(config::describe(e)));
    return out;
}

class ConfigParseTest : public ::testing::Test {
  protected:
    // The test framework calls this before each test body, so the host services are in place
    // before the first parse.
    void SetUp() override { use_host_services(); }
};

// Both lists are compared in full: an empty `errors` means that the text must parse without
// complaint, and an empty `entries` that nothing may be stored. `name` only labels a failure.
struct ParseCase {
    const char* name;
    std::string text;
    Pairs entries;
    std::vector<std::string> errors;
};

// A bad line gives one error and no entry, and reading goes on with the next line. Unquoted values
// end at `#`, while quoted ones keep it: `x = a # b` stores `a`, but `x = "a # b" # note` stores
// `a # b`. A rejected header leaves the open section as it was, so `size` after `[speech]` and
// `[bad..name]` is still `speech.size`.
TEST_F(ConfigParseTest, LinesBecomeEntriesAndErrors) {
    // Raw literals pass their backslashes on to the parser; in ordinary literals the compiler
    // resolves them first. A \x escape swallows all the hex digits that follow it, so when adding
    // a case whose next character is a digit or a letter from a to f, split the literal there.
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
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and both lists of
    // the failing case are shown.
    for (const ParseCase& c : cases) {
        Parsed got = parse_text(c.text);
        EXPECT_EQ(got.entries, c.entries) << c.name;
        EXPECT_EQ(got.errors, c.errors) << c.name;
    }
}

TEST_F(ConfigParseTest, CrLfEndsParseLikeLfEnds) {
    // Puts a line end after a bare value, a header, a comment, a rejected line, a blank line and a
    // closing quote. Those are the places where a stray carriage return could end up in a value or
    // cause a second error.
    const std::string lf = "enabled = no\n[speech]\nmode = \"a b\" # c\nbad line\n\n"
                           "x = 'lit'\n[keys]\nmenu = F9";
    std::string crlf;
    // The last line has no line end, so this loop adds nothing after it. The third text below
    // appends one, to cover a file that ends in CR LF.
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    Parsed a = parse_text(lf), b = parse_text(crlf), c = parse_text(crlf + "\r\n");
    // The LF result is pinned to known values first. Otherwise the comparisons below would also
    // hold if all three parses came back equally empty.
    EXPECT_EQ(a.entries.size(), 4u);
    EXPECT_EQ(a.errors, std::vector<std::string>{"line 4: expected `key = value`"});
    EXPECT_EQ(b.entries, a.entries);
    EXPECT_EQ(b.errors, a.errors);
    EXPECT_EQ(c.entries, a.entries);
    EXPECT_EQ(c.errors, a.errors);
}

// Parses each text on its own, appends the entries to one list in the order given, and returns
// what config::section finds there under `name`.
Pairs section_of(const std::vector<std::string>& texts, const char* name) {
    Vec<ConfigEntry> merged;
    // The range is a member of the temporary ParseResult, and binding to it keeps the whole result
    // alive until the loop ends. Getting the entries through a function that returns a reference
    // would lose that before C++23.
    for (const std::string& text : texts)
        for (ConfigEntry& e : config::parse(view(text)).entries) merged.push(std::move(e));
    Pairs out;
    for (const config::SectionPair& p : config::section(merged, Str::from_cstr(name)))
        out.emplace_back(str(p.key), str(p.value));
    return out;
}

TEST_F(ConfigParseTest, SectionKeepsFirstPositionAndLastValue) {
    // `size` is seen first at position 0 and set last to 2, so it stays ahead of `mode` but
    // carries the later value.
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
    // 300 lines over 37 keys make uneven groups: 300 = 8 * 37 + 4, so k0 to k3 occur nine times
    // and the other keys eight times.
    for (int i = 0; i < 300; ++i) text += numbered("k", i % 37) + " = " + std::to_string(i) + "\n";
    Pairs got = section_of({text}, "mod");
    ASSERT_EQ(got.size(), 37u);
    for (int k = 0; k < 37; ++k) {
        // The largest i below 300 with i % 37 == k. For k = 3 it is 3 + 37 * 8 = 299; for k = 4
        // the division 295 / 37 gives 7, so it is 4 + 37 * 7 = 263. The keys first appear in the
        // order k0 to k36, which is why got[k] can be indexed by k.
        int last = k + 37 * ((299 - k) / 37);
        EXPECT_EQ(got[k],
                  (std::pair<std::string, std::string>{numbered("k", k), std::to_string(last)}));
    }
}

// Many entries under a section name far longer than their lines: the entry text outgrows
// what the input's size suggests and spreads over many blocks.
std::string long_section_text(int count) {
    // The line `k0 = v0` takes 8 bytes with its line end, but its full key takes 303: the
    // 300-letter section name, a dot and `k0`.
    std::string text = "[";
    text += std::string(300, 's');
    text += "]\n";
    for (int i = 0; i < count; ++i) text += numbered("k", i) + " = " + numbered("v", i) + "\n";
    return text;
}

// The full key expected for line i of long_section_text. The two must agree on the length and
// letter of the section name.
std::string long_section_key(int i) {
    std::string key(300, 's');
    key += '.';
    key += numbered("k", i);
    return key;
}

TEST_F(ConfigParseTest, EntriesOutliveTheirParseAndItsOtherEntries) {
    constexpr int count = 20000;
    const std::string text = long_section_text(count);
    Vec<ConfigEntry> kept;
    std::vector<int> kept_numbers;
    {
        // The inner scope destroys the result, with all the entries that were not moved out,
        // before anything is checked.
        config::ParseResult result = config::parse(view(text));
        ASSERT_EQ(result.entries.size(), usize(count));
        // Takes every seventh entry, from 0 to 19999, which makes 2858 survivors spread over the
        // whole text. kept_numbers records the line number of each, in the same order as kept.
        for (int i = 0; i < count; i += 7) {
            kept.push(std::move(result.entries[usize(i)]));
            kept_numbers.push_back(i);
        }
        // Entry 1 is still intact here, because 1 is not a multiple of 7 and so was not moved from
        // above.
        kept.push(result.entries[1].clone());
        kept_numbers.push_back(1);
    }
    // A clone outlives its original too.
    ConfigEntry first_clone = kept[0].clone();
    // Removes the original of first_clone. The matching number has to go too, or the later checks
    // would compare each entry with its neighbour's line.
    kept.erase(0);
    kept_numbers.erase(kept_numbers.begin());
    // An entry made from loose texts copies them.
    std::string loose_key = "mod.loose", loose_value = "value";
    ConfigEntry loose(view(loose_key), view(loose_value));
    // Overwrites the characters at the same length, so the strings keep their buffers. An entry
    // that had only borrowed them would now read as a row of x.
    loose_key.assign(loose_key.size(), 'x');
    loose_value.assign(loose_value.size(), 'x');

    ASSERT_EQ(kept.size(), kept_numbers.size());
    for (usize i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(str(kept[i].key()), long_section_key(kept_numbers[i]));
        ASSERT_EQ(str(kept[i].value()), numbered("v", kept_numbers[i]));
    }
    EXPECT_EQ(str(first_clone.key()), long_section_key(0));
    EXPECT_EQ(str(first_clone.value()), "v0");
    EXPECT_EQ(str(loose.key()), "mod.loose");
    EXPECT_EQ(str(loose.value()), "value");
}

TEST_F(ConfigParseTest, ALargeTextTakesAFewAllocationsNotSomePerEntry) {
    // The second text is built in place by a lambda. Its values contain an escape, so they cannot
    // be taken over from the input byte for byte.
    for (const std::string& text : {long_section_text(20000), [] {
                                        std::string t = "[mod]\n";
                                        for (int i = 0; i < 20000; ++i)
                                            t += numbered("k", i) + " = \"a\\tb\"\n";
                                        return t;
                                    }()}) {
        // Only the parse lies between the two readings of the counter, so building the text does
        // not count.
        u64 before = host().allocations();
        config::ParseResult result = config::parse(view(text));
        u64 made = host().allocations() - before;
        ASSERT_EQ(result.entries.size(), 20000u);
        // The bound is far below the number of entries: even one allocation per 500 entries would
        // make 40 and fail.
        EXPECT_LT(made, 40u); // the entry list, the section name, the text blocks
    }
}

TEST_F(ConfigParseTest, ParseOntoAppendsAndStartsEachTextAfresh) {
    // Leaves `[speech]` open at the end. If that carried over, `enabled` in the second text would
    // become `speech.enabled` instead of `mirel.enabled`.
    config::ParseResult first = config::parse("enabled = no\n[speech]\nsize = 1");
    Vec<ConfigEntry> merged = std::move(first.entries);
    Vec<config::ParseError> errors;
    // No section carries over from the earlier text, and line numbers start again.
    config::parse_onto("broken\nenabled = yes\n[keys]\nmenu = F9", merged, errors);
    Pairs got;
    for (const ConfigEntry& e : merged) got.emplace_back(str(e.key()), str(e.value()));
    // Both `mirel.enabled` entries stay in the list. Appending does not merge repeated keys;
    // config::section settles them later.
    EXPECT_EQ(got, (Pairs{{"mirel.enabled", "no"},
                          {"speech.size", "1"},
                          {"mirel.enabled", "yes"},
                          {"keys.menu", "F9"}}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(str(config::describe(errors[0])), "line 1: expected `key = value`");
}

// The result holds the index of the first appearance of each distinct name, in rising order: a, b,
// a, c, b gives 0, 1, 3. Names are compared byte for byte, so `a` and `A` both count, and an empty
// name is a name like the others.
TEST_F(ConfigParseTest, FirstOccurrencesKeepListOrder) {
    struct Case {
        std::vector<std::string> names;
        std::vector<usize> firsts;
    };
    std::vector<std::string> many;
    std::vector<usize> many_firsts;
    // 7 and 37 have no common factor, so the first 37 values of i give 37 different names and
    // everything after them repeats. The expected indices are therefore 0 to 36.
    for (int i = 0; i < 1000; ++i) many.push_back(numbered("s", (i * 7) % 37));
    for (usize i = 0; i < 37; ++i) many_firsts.push_back(i);
    const std::vector<Case> cases = {
        {{}, {}},
        {{"a"}, {0}},
        {{"a", "b", "a", "c", "b"}, {0, 1, 3}},
        {{"a", "a.b", "ab", "a", "A"}, {0, 1, 2, 4}},
        {{"", "x", ""}, {0, 1}},
        {many, many_firsts},
    };
    for (const Case& c : cases) {
        Vec<Str> names;
        for (const std::string& n : c.names) names.push(view(n));
        Vec<usize> got = config::first_occurrences(names);
        EXPECT_EQ(std::vector<usize>(got.begin(), got.end()), c.firsts) << c.names.size();
    }
}

TEST_F(ConfigParseTest, ReadBool) {
    // 1 and 0 are the expected values, -1 means the text must be refused. Case and surrounding
    // white space do not matter, but the whole word must match: `t` and `truee` fail.
    const std::vector<std::pair<std::string, int>> cases = {
        {"true", 1},  {"YES", 1},     {" ON ", 1}, {"1", 1},    {"\xC2\xA0on\xE3\x80\x80", 1},
        {"false", 0}, {"No", 0},      {"Off", 0},  {"0", 0},    {"2", -1},
        {"", -1},     {"enable", -1}, {"t", -1},   {"o n", -1}, {"truee", -1},
    };
    for (const auto& [text, want] : cases) {
        Result<bool> value = config::read_bool(view(text));
        ASSERT_EQ(value.ok(), want >= 0) << text;
        // Asks whether the read succeeded, not which bool it holds. `No` takes this branch too and
        // compares false with want == 1.
        if (value)
            EXPECT_EQ(value.value(), want == 1) << text;
        else
            EXPECT_EQ(value.error().kind(), ErrorKind::InvalidArgument) << text;
    }
}

TEST_F(ConfigParseTest, ReadUint) {
    struct Case {
        std::string text;
        bool ok;
        u64 value;
    };
    // Underscores are dropped wherever they stand, even inside the prefix: `0_x1f` reads as 0x1f,
    // which is 31. One plus sign may come directly before the digits, so `0x+10` is 16 but `+0x1`
    // fails. Leading zeros do not mean octal. One past the largest u64 is an error and does not
    // wrap to 0.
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
        Result<u64> value = config::read_uint(view(c.text));
        ASSERT_EQ(value.ok(), c.ok) << c.text;
        if (value)
            EXPECT_EQ(value.value(), c.value) << c.text;
        else
            EXPECT_EQ(value.error().kind(), ErrorKind::InvalidArgument) << c.text;
    }
}

TEST_F(ConfigParseTest, ReadTextTrimsOnlyTheEnds) {
    // White space between the words stays. Text made only of white space reads as empty, not as an
    // error.
    EXPECT_EQ(str(config::read_text("\t a b \xE2\x80\xAF")), "a b");
    EXPECT_EQ(str(config::read_text("   ")), "");
}

TEST_F(ConfigParseTest, ReadFloatChecksTheRange) {
    struct Case {
        std::string text;
        bool ok;
        float value;
    };
    // The range used below is 0.5 to 2. NaN has a case of its own because it compares false with
    // everything, so a check that only refuses values below or above the ends would let it
    // through.
    const std::vector<Case> cases = {
        {"0.5", true, 0.5f},   {"2", true, 2.0f},    {" 1.25\xC2\xA0", true, 1.25f},
        {"2.0e0", true, 2.0f}, {"5e-1", true, 0.5f}, {"2.01", false, 0},
        {"0.49", false, 0},    {"inf", false, 0},    {"-inf", false, 0},
        {"nan", false, 0},     {"", false, 0},       {"1,5", false, 0},
        {"1e999", false, 0},
    };
    for (const Case& c : cases) {
        Result<float> value = config::read_float(view(c.text), 0.5f, 2.0f);
        ASSERT_EQ(value.ok(), c.ok) << c.text;
        if (value)
            EXPECT_EQ(value.value(), c.value) << c.text;
        else
            EXPECT_EQ(value.error().kind(), ErrorKind::InvalidArgument) << c.text;
    }
    // Both ends of the range are inclusive; a huge range still refuses infinity.
    Result<float> negative_zero = config::read_float("-0.0", 0.0f, 30.0f);
    ASSERT_TRUE(negative_zero.ok());
    // -0.0 equals 0.0 and so passes the lower end. An equality check could not tell whether the
    // sign was kept, hence signbit.
    EXPECT_TRUE(std::signbit(negative_zero.value()));
    EXPECT_FALSE(config::read_float("infinity", -3.4e38f, 3.4e38f).ok());
    EXPECT_TRUE(config::read_float("3.4e38", -3.4e38f, 3.4e38f).ok());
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
        // The character stands once in front, once in the middle and twice at the end. Trimming
        // must repeat at the end and leave the middle one alone.
        std::string text = std::string(s) + "a" + s + "b" + s + s;
        EXPECT_EQ(str(utf8::trim(view(text))), std::string("a") + s + "b") << text;
    }
    // Look-alikes that are not white space, and broken sequences, stop the trimming.
    for (const char* kept :
         {"\xE2\x80\x8B", "\xEF\xBB\xBF", "\xE1\xA0\x8E", "\xC2", "\x80", "\xE3\x80"}) {
        // The last of these is the first two bytes of U+3000, a real white space character.
        // Without its third byte it must stay, both before the `x` and at the end of the text.
        std::string text = std::string(kept) + "x" + kept;
        EXPECT_EQ(str(utf8::trim(view(text))), text) << text;
    }
    // This four-byte character ends in 0x80, as U+3000 does, so trimming from the back must judge
    // whole characters and not single bytes.
    EXPECT_EQ(str(utf8::trim(" \xF0\x9F\x98\x80 ")), "\xF0\x9F\x98\x80");
}

} // namespace
} // namespace mirel::testing
