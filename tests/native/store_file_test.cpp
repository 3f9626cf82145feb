// The store file's text: what a read keeps, counts as unreadable and merges, and that every
// escape survives a write and a read.
#include "storage/store_file.h"

#include "module_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string text(Str s) {
    return std::string(s.data(), s.size());
}
// The view borrows the bytes of `s`, so the string has to outlive it. Passing the size keeps bytes
// such as a NUL or broken UTF-8 in the text as they are.
Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

// Order is kept, so comparing the result with a list also catches entries that moved or appear
// twice.
Pairs pairs_of(const Vec<storage::StoreEntry>& entries) {
    Pairs out;
    for (const storage::StoreEntry& e : entries) out.emplace_back(text(e.key), text(e.value));
    return out;
}

class StoreFileTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

// `unreadable` counts lines that should have held a pair but don't. Comments and empty lines are
// not among them: in the first case only `c`, without a TAB, and the line with `\q` make up the 2.
struct ReadCase {
    const char* name;
    std::string file;
    Pairs entries;
    usize unreadable;
};

TEST_F(StoreFileTest, ReadsTheLinesItCanAndCountsTheRest) {
    // Where an `a` follows the byte-order mark the literal is split in two, because a hex escape
    // takes in all hex digits after it and `\xBFa` would be read as one escape.
    const ReadCase cases[] = {
        {"comment, empty line, no TAB, bad escape in the key",
         "a\tb\n# comment\n\nc\n\\q\tx\n",
         {{"a", "b"}},
         2},
        {"the header and a file without a last line feed",
         "# Mirel store 1\nk\tv",
         {{"k", "v"}},
         0},
        {"CRLF, and every carriage return at a line's end",
         "a\tb\r\nc\td\r\r\n\r\n",
         {{"a", "b"}, {"c", "d"}},
         0},
        {"CR-only line ends", "# Mirel store 1\ra\t1\rb\t2\r", {{"a", "1"}, {"b", "2"}}, 0},
        {"a lone CR inside a line ends it", "k\tv\rw\tx\n", {{"k", "v"}, {"w", "x"}}, 0},
        {"a byte-order mark before the header, CRLF",
         "\xEF\xBB\xBF# Mirel store 1\r\na\t1\r\n",
         {{"a", "1"}},
         0},
        {"a byte-order mark before the first key",
         "\xEF\xBB\xBF"
         "a\t1\n",
         {{"a", "1"}},
         0},
        {"a byte-order mark in a broken file",
         "\xEF\xBB\xBF"
         "a\t\xff\n",
         {{"a", "\xef\xbf\xbd"}},
         0},
        {"a `#` only starts a comment as the first character", " #a\tb\n", {{" #a", "b"}}, 0},
        {"empty value; empty key", "k\t\n\tv\n", {{"k", ""}}, 1},
        {"a raw TAB stays in the value", "k\tv1\tv2\n", {{"k", "v1\tv2"}}, 0},
        {"escapes in key and value", "k\\t\\n\\r\\\\\tv\\\\\n", {{"k\t\n\r\\", "v\\"}}, 0},
        {"an unknown escape, a backslash ending the value, one ending the key",
         "a\\x\tb\nc\td\\\ne\\\tf\n",
         {},
         3},
        {"invalid UTF-8 is replaced", "k\xff\tv\xc3\n", {{"k\xef\xbf\xbd", "v\xef\xbf\xbd"}}, 0},
        {"a later line replaces the value in place",
         "a\t1\nb\t2\na\t3\nc\t4\nb\t5\n",
         {{"a", "3"}, {"b", "5"}, {"c", "4"}},
         0},
        {"keys are exact bytes", "K\t1\nk\t2\nk \t3\n", {{"K", "1"}, {"k", "2"}, {"k ", "3"}}, 0},
        {"nothing at all", "", {}, 0},
    };
    for (const ReadCase& c : cases) {
        storage::ReadStore read = storage::read_store(view(c.file));
        // All cases share these two checks, so the case's name is what tells a failure apart, and
        // EXPECT lets the remaining cases run.
        EXPECT_EQ(pairs_of(read.entries), c.entries) << c.name;
        EXPECT_EQ(read.unreadable, c.unreadable) << c.name;
    }
}

// Text that only looks like an escape matters as much as real control characters: a backslash
// followed by `t` must come back as those two characters, not as a TAB.
TEST_F(StoreFileTest, EveryEscapeSurvivesAWriteAndARead) {
    // The keys are all different, not empty and don't start with `#`; otherwise the read would
    // merge or drop lines and the lists could not match.
    const Pairs originals = {
        {"tab\tkey", "line\nfeed"}, {"cr\rkey", "back\\slash"}, {"\\t", "\\n"},
        {"ends in \\", "\\"},       {"\r\n\t\\", "\t\t"},       {"plain", ""},
        {"π ключ", "ünïcödé\r"},    {"not # first", "# value"}, {"\\\\", "\\\\\\"},
    };
    Vec<storage::StoreEntry> entries;
    for (const auto& [key, value] : originals)
        entries.push(storage::StoreEntry{String(view(key)), String(view(value))});
    String written = storage::write_store(entries);
    storage::ReadStore read = storage::read_store(written);
    EXPECT_EQ(pairs_of(read.entries), originals);
    EXPECT_EQ(read.unreadable, 0u);
}

// The exact text is compared because a round trip would also pass if the writer and the reader
// shared the same mistake.
TEST_F(StoreFileTest, WritesTheHeaderThenOneEscapedLinePerEntry) {
    Vec<storage::StoreEntry> entries;
    entries.push(storage::StoreEntry{String("a\tb"), String("c\\d\r\n")});
    // An empty value still gets its TAB. Without it the line would be just `e`, which a read
    // counts as unreadable.
    entries.push(storage::StoreEntry{String("e"), String()});
    EXPECT_EQ(text(storage::write_store(entries)), "# Mirel store 1\na\\tb\tc\\\\d\\r\\n\ne\t\n");
    EXPECT_EQ(text(storage::write_store(Vec<storage::StoreEntry>())), "# Mirel store 1\n");
}

TEST_F(StoreFileTest, OnlyKeysThatReadBackAsThemselvesCanBeStored) {
    // Each refused key is one a read would lose or alter: an empty key is unreadable, a leading
    // `#` makes a comment, and invalid UTF-8 is replaced. A TAB is fine because it is written as
    // an escape.
    const std::pair<std::string, bool> cases[] = {
        {"durvik.strength", true}, {"a#", true},    {" #", true},
        {"tab\there", true},       {"", false},     {"#a", false},
        {"k\xff", false},          {"\xc3", false},
    };
    for (const auto& [key, storable] : cases)
        EXPECT_EQ(storage::storable_key(view(key)), storable) << key;
}

} // namespace
} // namespace mirel::testing
