/*
 * Tests unpacking at two levels: unpack::into on streams built by hand, and the translation files
 * that reach callers unpacked through i18n::language_file. The stream tests join literal and copy
 * items into packed bytes and decode them between guard bytes, so a write outside the buffer
 * shows. The translation tests compare the looked-up text with the source file on disk. They also
 * watch how long unpacked texts are kept, by counting the host's frees around
 * i18n::release_translations. Those texts are state shared by the whole process, so a test that
 * counts them exactly releases them first.
 */
#include "i18n/languages.h"
#include "i18n/translate.h"
#include "module_fixture.h"
#include "resources/embedded.h"
#include "sys/unpack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace mirel;
using mirel::testing::use_host_services;

namespace {

using Bytes = std::vector<unsigned char>;

Str view(const Bytes& bytes) {
    return Str(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The stream's items, written by hand so that each case shows the bytes it is about.
Bytes literals(const std::string& text) {
    // The leading byte is the length minus one: "abc" becomes 0x02 'a' 'b' 'c'. The top bit marks
    // a copy, so one item holds 1 to 128 bytes. Longer text must be split by the caller, and empty
    // text would wrap to 0xFF and read as a copy.
    Bytes out{static_cast<unsigned char>(text.size() - 1)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}
// The top bit of the first byte marks a copy, and the rest is the length above unpack::min_copy,
// so a shorter length can't be expressed.
Bytes copy(usize length, usize distance) {
    // Stored as distance minus one. Up to 128 it fits one byte with the top bit clear. A larger
    // one takes two bytes, high part first with the top bit set: 299 is stored as 298, 0x12A,
    // giving 0x81 0x2A.
    usize d = distance - 1;
    Bytes out{static_cast<unsigned char>(0x80 | (length - unpack::min_copy))};
    if (d < 0x80) {
        out.push_back(static_cast<unsigned char>(d));
    } else {
        out.push_back(static_cast<unsigned char>(0x80 | d >> 8));
        out.push_back(static_cast<unsigned char>(d & 0xFF));
    }
    return out;
}
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A run of `length` times 'a': one literal, then copies of the byte before.
Bytes run(usize length) {
    Bytes out = literals("a");
    for (usize left = length - 1; left > 0;) {
        usize step = left < unpack::max_copy ? left : unpack::max_copy;
        // A rest too short for a copy item is written as literals; copy() would wrap its length
        // below zero.
        if (step < unpack::min_copy) {
            out = out + literals(std::string(step, 'a'));
            break;
        }
        out = out + copy(step, 1);
        left -= step;
    }
    return out;
}

// Unpacks into a buffer with guard bytes on both sides, which must stay untouched.
struct Unpacked {
    bool ok;
    std::string text;
    bool guards_intact;
};
// The output starts 64 bytes into a buffer of size + 128 bytes filled with 0x5A. The text is
// returned on failure too, so callers look at ok before they compare it.
Unpacked unpack_guarded(const Bytes& packed, const std::string& dictionary, usize size) {
    constexpr usize guard = 64;
    std::string buffer(size + 2 * guard, '\x5A');
    bool ok = bool(unpack::into(view(packed), Str(dictionary.data(), dictionary.size()),
                                buffer.data() + guard, size));
    bool intact = buffer.substr(0, guard) == std::string(guard, '\x5A') &&
                  buffer.substr(guard + size) == std::string(guard, '\x5A');
    return {ok, buffer.substr(guard, size), intact};
}

TEST(UnpackTest, Streams) {
    struct Case {
        const char* name;
        Bytes packed;
        std::string dictionary;
        usize size;
        const char* expected; // null: an error
    };
    // Distances count back from the write position, and the dictionary lies just before the
    // output. For "za" and copy(4, 2) the first two bytes come from the dictionary and the next
    // two from the output just written, giving "zaza". In the overlapping case distance 1 repeats
    // the 'b' five times, which needs copying byte by byte, forwards.
    const Case cases[] = {
        {"empty input, nothing wanted", {}, "", 0, ""},
        {"empty input, one byte wanted", {}, "", 1, nullptr},
        {"literals", literals("abc"), "", 3, "abc"},
        {"a copy of earlier output", literals("abc") + copy(6, 3), "", 9, "abcabcabc"},
        {"an overlapping copy", literals("ab") + copy(5, 1), "", 7, "abbbbbb"},
        {"a copy from the dictionary", copy(3, 4), "xyz.", 3, "xyz"},
        {"a copy reaching exactly the dictionary's start", literals("!") + copy(4, 5), "head", 5,
         "!head"},
        {"a copy across the dictionary's end into the output", copy(4, 2) + literals("b"), "za", 5,
         "zazab"},
        {"a copy before the dictionary", copy(3, 6), "abcde", 3, nullptr},
        {"a copy before the output without a dictionary", literals("a") + copy(3, 2), "", 4,
         nullptr},
        {"a copy before anything was written", copy(3, 1), "", 3, nullptr},
        {"literals cut short", Bytes{0x04, 'a', 'b'}, "", 5, nullptr},
        {"a copy without its distance", literals("ab") + Bytes{0x80}, "", 5, nullptr},
        {"a copy without its distance's second byte", literals("ab") + Bytes{0x80, 0x81}, "", 5,
         nullptr},
        {"literals past the wanted size", literals("abcd"), "", 3, nullptr},
        {"a copy past the wanted size", literals("ab") + copy(4, 1), "", 5, nullptr},
        {"fewer bytes than wanted", literals("ab"), "", 3, nullptr},
    };
    for (const Case& c : cases) {
        Unpacked got = unpack_guarded(c.packed, c.dictionary, c.size);
        EXPECT_EQ(got.ok, c.expected != nullptr) << c.name;
        if (c.expected && got.ok) {
            EXPECT_EQ(got.text, c.expected) << c.name;
        }
        // Checked for the failing streams as well: one that asks for too much must be refused
        // before it writes past the buffer.
        EXPECT_TRUE(got.guards_intact) << c.name;
    }
}

TEST(UnpackTest, TwoByteDistanceReachesItsByte) {
    std::string text;
    // Alternates upper and lower case alphabets, so the text repeats only after 52 characters and
    // a wrong distance lands on different letters.
    for (int i = 0; i < 300; ++i) text.push_back(char('A' + i % 26 + (i / 26 % 2) * 32));
    // The 300 characters go in as 128, 128 and 44, within the limit of a literal item. From
    // position 300 a distance of 299 reaches index 1, "BCDEF". If the high byte were lost, the
    // distance would be 43 and the result "xyzAB".
    Bytes packed = literals(text.substr(0, 128)) + literals(text.substr(128, 128)) +
                   literals(text.substr(256)) + copy(5, 299);
    Unpacked got = unpack_guarded(packed, "", 305);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.text, text + text.substr(1, 5));
}

// A run longer than the farthest distance a copy may reach.
TEST(UnpackTest, RunLongerThanTheWindow) {
    // Each copy in the run reaches back one byte, so the distance stays valid however far the
    // output grows.
    usize length = 4 * unpack::max_distance + 7;
    Unpacked got = unpack_guarded(run(length), "", length);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.text, std::string(length, 'a'));
    EXPECT_TRUE(got.guards_intact);
}

// Binary mode keeps line endings as they are on disk, because the comparison is byte for byte. A
// file that can't be opened gives an empty string, which the caller has to check for.
std::string source_file(const std::string& code) {
    std::ifstream in(std::string(MIREL_SOURCE_DIR) + "/mirel/resources/i18n/" + code + ".txt",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PackedTranslationsTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

// The build's packer and the module's unpacker agree on every file.
TEST_F(PackedTranslationsTest, EveryFileUnpacksToItsSource) {
    usize packed = 0, unpacked = 0;
    for (u32 n = 0; n < i18n::language_count; ++n) {
        const i18n::Language& row = i18n::language(n);
        if (!row.menus) continue;
        std::string code(row.code.data(), row.code.size());
        Str text = i18n::language_file(row);
        std::string expected = source_file(code);
        ASSERT_FALSE(expected.empty()) << code;
        EXPECT_EQ(std::string(text.data(), text.size()), expected) << code;
        // Unpacked once: a second lookup is the same text.
        EXPECT_EQ(i18n::language_file(row).data(), text.data()) << code;
        const resources::Entry* entry =
            resources::entry(Str::from_cstr(("i18n/" + code + ".txt").c_str()));
        ASSERT_NE(entry, nullptr) << code;
        // A non-null unpacked size marks an entry stored packed. For such an entry the plain
        // resources::find below must give nothing, so packed bytes aren't taken for text.
        ASSERT_NE(entry->unpacked_size, nullptr) << code;
        EXPECT_EQ(resources::find(Str::from_cstr(entry->path)).size(), 0u) << code;
        packed += usize(*entry->size);
        unpacked += usize(*entry->unpacked_size);
    }
    // Packing is what the files are embedded so for.
    EXPECT_LT(packed * 2, unpacked);
}

// Start-up unpacks what lookups will read and nothing else: English, and the menu language
// when that is another. Counted as the blocks an unload then gives back.
TEST_F(PackedTranslationsTest, StartupUnpacksEnglishAndTheMenuLanguage) {
    struct Case {
        const char* setting; // null: none
        std::uint64_t unpacked;
    };
    // The expected counts: German adds its file to English, while "ja" and "en" leave English as
    // the only one unpacked.
    const Case cases[] = {{nullptr, 1}, {"de_DE.UTF-8", 2}, {"ja", 1}, {"en", 1}};
    for (const Case& c : cases) {
        // Drops what earlier cases or tests unpacked, which would otherwise add to the count.
        i18n::release_translations();
        Vec<ConfigEntry> merged;
        if (c.setting)
            merged.push(ConfigEntry{String("mirel.language"), String(Str::from_cstr(c.setting))});
        i18n::choose_language_at_startup(merged);
        // Read just before the release, so the difference covers only the blocks that the release
        // frees.
        std::uint64_t frees = mirel::testing::host().frees();
        i18n::release_translations();
        EXPECT_EQ(mirel::testing::host().frees() - frees, c.unpacked)
            << (c.setting ? c.setting : "none");
    }
    // The chosen language outlives the test, so English is put back for those that follow.
    i18n::set_current_language(i18n::english);
}

// A hot-reload host unloads and loads copies again and again: each unload gives the unpacked
// files back, and a later lookup unpacks them anew.
TEST_F(PackedTranslationsTest, UnloadGivesTheUnpackedFilesBack) {
    const i18n::Language& german = *i18n::find_language("de");
    i18n::language_file(i18n::language(i18n::english));
    i18n::language_file(german);
    std::uint64_t frees = mirel::testing::host().frees();
    i18n::release_translations();
    EXPECT_GE(mirel::testing::host().frees() - frees, 2u);
    // Has to be looked up anew: a text obtained before the release would point into memory already
    // given back.
    Str again = i18n::language_file(german);
    EXPECT_EQ(std::string(again.data(), again.size()), source_file("de"));
}

} // namespace
