// The loaded-module walk, export lookup and forwarders, over images built in memory.
#include "fake_process.h"

#include "win32/loaded_modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using win32::find_export;
using win32::find_loaded_module;

// Builds lists of loaded modules and executable images in memory, then checks that a module is
// found by name, an export by exact name, and a forwarded export in the module it names. Each test
// fills a fake process or image first and looks up afterwards, since the lookups read whatever is
// installed at that moment. Many failure cases start from input that works and change one thing,
// so a null result can be pinned on that change. The forwarding tests join both halves: an
// export's text leads back to the module list and from there to another image.
Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

void* lookup(const FakeImage& image, const std::string& name) {
    return find_export(image.base(), view(name));
}

// One row pairs a module name as the list holds it, in UTF-16, with the byte string asked for.
struct NameCase {
    std::u16string loaded;
    std::string wanted;
    bool matches;
};

// The near misses are one character shorter, one longer and one different, so neither a prefix
// match nor a length check alone would pass.
TEST(LoadedModules, BaseNameMatchIgnoresOnlyAsciiLetterCase) {
    const NameCase cases[] = {
        {u"KERNEL32.DLL", "kernel32.dll", true},
        {u"user32.dll", "USER32.dll", true},
        {u"kernel32.dll", "kernel32.dl", false},
        {u"kernel32.dll", "kernel32.dllx", false},
        {u"kernel32.dll", "kernel33.dll", false},
        // '[' and '{' differ by the case bit but are not letters.
        {u"a[.dll", "a{.dll", false},
        // U+0161 cut to a byte would read as 'a'.
        {u"\u0161.dll", "a.dll", false},
        {u"\u00C4.dll", "\xC4.dll", false},
    };
    // Only the addresses of these two matter: they stand for module bases and are compared, not
    // read as images.
    int other = 0, marker = 0;
    for (const NameCase& c : cases) {
        FakeProcess process;
        // An entry that does not match comes first, so a hit proves that the walk moved on and
        // returned the right entry's base.
        process.add("ntdll.dll", &other);
        process.add_wide(c.loaded, &marker);
        EXPECT_EQ(find_loaded_module(view(c.wanted)), c.matches ? &marker : nullptr) << c.wanted;
    }
}

// Both names are equal once case is ignored, so returning the second base would mean that the walk
// ran on after a match.
TEST(LoadedModules, FirstEntryInListOrderWins) {
    int first = 0, second = 0;
    FakeProcess process;
    process.add("dup.dll", &first);
    process.add("DUP.DLL", &second);
    EXPECT_EQ(find_loaded_module("dup.dll"), &first);
}

TEST(LoadedModules, NoBlockOrEmptyListFindsNothing) {
    // This check must stay above the FakeProcess, which installs the block that the lookup reads.
    EXPECT_EQ(find_loaded_module("kernel32.dll"), nullptr); // no block installed
    FakeProcess process;
    EXPECT_EQ(find_loaded_module("kernel32.dll"), nullptr);
}

// The list holds 4097 entries, m0 to m4096. The 4096th, m4095, is still found, and the one after
// it is not, although it is in the list.
TEST(LoadedModules, WalkStopsAfter4096Entries) {
    // Sized once before the loop, so the addresses handed to the process stay valid; growing the
    // vector would move the elements.
    std::vector<int> bases(win32::max_loaded_modules + 1);
    FakeProcess process;
    for (std::size_t i = 0; i < bases.size(); ++i)
        process.add("m" + std::to_string(i) + ".dll", &bases[i]);
    EXPECT_EQ(find_loaded_module("m4095.dll"), &bases[4095]);
    EXPECT_EQ(find_loaded_module("m4096.dll"), nullptr);
}

// A walk that ended only on meeting the head again would hang on the missing name. The lookup of
// b.dll shows that entries inside the loop are still found.
TEST(LoadedModules, ListThatNeverReturnsToItsHeadEnds) {
    int a = 0, b = 0;
    FakeProcess process;
    process.add("a.dll", &a);
    process.add("b.dll", &b);
    process.close_loop_without_head();
    EXPECT_EQ(find_loaded_module("b.dll"), &b);
    EXPECT_EQ(find_loaded_module("missing.dll"), nullptr);
}

TEST(ExportLookup, ExactNameThroughTheOrdinalTable) {
    // One name is the beginning of another, with the longer one listed first, so a comparison that
    // stops at the shorter length would return the wrong function.
    FakeImage image({{"VirtualAllocEx", ""}, {"VirtualAlloc", ""}, {"Sleep", ""}});
    for (const char* name : {"VirtualAllocEx", "VirtualAlloc", "Sleep"}) {
        EXPECT_EQ(lookup(image, name), image.function(name)) << name;
        // Without this, a null on both sides would satisfy the comparison above.
        EXPECT_NE(lookup(image, name), nullptr);
    }
    // In turn: a cut name, a wrong case, a name longer than the export, and an empty one. Unlike
    // module names, export names are compared with case.
    for (const char* name : {"VirtualAllo", "virtualalloc", "SleepEx", ""})
        EXPECT_EQ(lookup(image, name), nullptr) << name;
}

TEST(ExportLookup, RejectsImagesItCannotRead) {
    // One value to write over a good image: `at` is a byte offset, and `wide` picks a 32-bit write
    // over a 16-bit one.
    struct Break {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool wide;
    };
    // The two signature values are each one above the right one (0x5A4D and 0x4550), so a check of
    // part of the signature would miss them. The two writes at the export entry hit its address,
    // the one four bytes further its size.
    const Break breaks[] = {
        {"no MZ", 0, 0x5A4E, false},
        {"no PE", FakeImage::nt_header, 0x4551, true},
        {"32-bit optional header", FakeImage::optional_magic, 0x10B, false},
        {"no export directory", FakeImage::export_entry, 0, true},
        {"empty export directory", FakeImage::export_entry + 4, 0, true},
        {"export directory past the image", FakeImage::export_entry, 0x7FFF0000, true},
    };
    for (const Break& b : breaks) {
        FakeImage image(std::vector<FakeImage::Export>{{"Sleep", ""}});
        // Shows that the untouched image works, so the null below comes from the one value
        // written.
        ASSERT_NE(lookup(image, "Sleep"), nullptr);
        // The width has to fit the field: a 32-bit write to the two-byte magic would also
        // overwrite the bytes after it.
        if (b.wide)
            image.put32(b.at, b.value);
        else
            image.put16(b.at, std::uint16_t(b.value));
        EXPECT_EQ(lookup(image, "Sleep"), nullptr) << b.what;
    }
    EXPECT_EQ(find_export(nullptr, "Sleep"), nullptr);
}

// Only the first page is known to be mapped before the headers are believed, so headers
// that would run past it are not read, wherever they sit.
TEST(ExportLookup, HeadersMustEndInTheFirstPage) {
    struct Case {
        std::uint32_t offset;
        bool found;
    };
    // The headers take 24 + 240 = 264 bytes, 0x108. From 0xEF8 they end exactly at 0x1000, the end
    // of the page; from 0xEF9 they run one byte over. 0xF00 is also refused, so the refusal does
    // not hang on an odd offset.
    const Case cases[] = {{0xEF8, true}, {0xEF9, false}, {0xF00, false}};
    for (const Case& c : cases) {
        FakeImage image(std::vector<FakeImage::Export>{{"Sleep", ""}});
        auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(image.base()));
        // Source and target lie in the same image and may overlap, which memmove allows and memcpy
        // does not.
        std::memmove(bytes + c.offset, bytes + FakeImage::nt_header, 24 + 240);
        // The DOS header keeps the offset of the PE headers at 0x3C; until this is changed, a
        // lookup still reads the old copy.
        image.put32(0x3C, c.offset);
        EXPECT_EQ(lookup(image, "Sleep") != nullptr, c.found) << std::hex << c.offset;
        EXPECT_EQ(win32::image_size(image.base()) != 0, c.found) << std::hex << c.offset;
    }
}

// The image's size comes from the same header checks as the export lookup's.
TEST(ImageSize, IsTheHeadersSizeOfImageOrZeroForHeadersItCannotRead) {
    FakeImage image(std::vector<FakeImage::Export>{{"Sleep", ""}});
    const std::uint32_t size = 0x123000;
    // SizeOfImage lies 56 bytes into the optional header.
    image.put32(FakeImage::optional_magic + 56, size);
    EXPECT_EQ(win32::image_size(image.base()), size);
    // The size written above is still in place, so the zero that follows comes from the magic
    // being refused.
    image.put16(FakeImage::optional_magic, 0x10B);
    EXPECT_EQ(win32::image_size(image.base()), 0u) << "32-bit optional header";
    // A second image is needed because the first one's magic is already wrong and would give zero
    // by itself.
    FakeImage no_pe(std::vector<FakeImage::Export>{});
    no_pe.put32(FakeImage::nt_header, 0x4551);
    EXPECT_EQ(win32::image_size(no_pe.base()), 0u);
    EXPECT_EQ(win32::image_size(nullptr), 0u);
}

// A set of loaded modules for forwarding cases.
class Forwarders : public ::testing::Test {
  protected:
    // Creates an image and lists it under the name in one step. The returned reference stays good
    // through later calls, because the vector holds pointers and the images themselves do not move
    // when it grows.
    FakeImage& load(const std::string& name, std::vector<FakeImage::Export> exports) {
        images_.push_back(std::make_unique<FakeImage>(std::move(exports)));
        process_.add(name, images_.back()->base());
        return *images_.back();
    }

    FakeProcess process_;
    std::vector<std::unique_ptr<FakeImage>> images_;
};

TEST_F(Forwarders, FollowsIntoTheNamedModuleAddingDll) {
    // The forwarder texts name modules that are loaded further down; they are resolved at lookup,
    // so the load order does not matter. "lib.v2.Tone" must give module "lib.v2" and then
    // "lib.v2.dll"; a split at the first dot would look for "lib.dll".
    FakeImage& kernel32 = load("kernel32.dll", {{"Sleep", "kernelbase.Sleep"},
                                                {"Beep", "API-MS-WIN-X.DLL.RealBeep"},
                                                {"Tone", "lib.v2.Tone"}});
    FakeImage& kernelbase = load("kernelbase.dll", {{"Sleep", ""}});
    FakeImage& api = load("api-ms-win-x.dll", {{"RealBeep", ""}});
    FakeImage& lib = load("lib.v2.dll", {{"Tone", ""}});
    EXPECT_EQ(lookup(kernel32, "Sleep"), kernelbase.function("Sleep"));
    // Already ending in ".DLL": nothing appended.
    EXPECT_EQ(lookup(kernel32, "Beep"), api.function("RealBeep"));
    // Split at the last dot.
    EXPECT_EQ(lookup(kernel32, "Tone"), lib.function("Tone"));
    // The same result from a module name instead of an image, with the module name in another
    // case.
    EXPECT_EQ(win32::find_module_function("KERNEL32.DLL", "Sleep"), kernelbase.function("Sleep"));
}

TEST_F(Forwarders, FourStepsAreFollowedAFifthIsNot) {
    // m0.F -> m1.F -> ... -> m5.F, which is a function.
    std::vector<FakeImage*> chain;
    for (int i = 0; i <= 5; ++i) {
        // An empty text makes the export a real function, so m5 ends the chain and m0 to m4
        // forward.
        std::string next = i < 5 ? "m" + std::to_string(i + 1) + ".F" : "";
        chain.push_back(&load("m" + std::to_string(i) + ".dll", {{"F", next}}));
    }
    EXPECT_EQ(lookup(*chain[1], "F"), chain[5]->function("F")); // four steps
    EXPECT_EQ(lookup(*chain[0], "F"), nullptr);                 // five steps
    // An export that forwards to itself has no end to reach, so the lookup has to give up by
    // itself.
    FakeImage& loop = load("loop.dll", {{"F", "loop.F"}});
    EXPECT_EQ(lookup(loop, "F"), nullptr);
}

TEST_F(Forwarders, UnfollowableTextsFindNothing) {
    std::string name254(254, 'n');
    std::string name255 = name254 + "x";
    // The target really exports "#12" and the 255-character name, so those two nulls come from how
    // the text is treated and not from a missing export.
    FakeImage& target = load("t.dll", {{"#12", ""}, {name254, ""}, {name255, ""}, {"F", ""}});
    // "t." plus 254 characters makes 256, the longest text followed; with 255 it is 257. Cut to
    // 256, that one would name the 254-character export, which exists, and the lookup would return
    // the wrong function.
    FakeImage& source = load("s.dll", {{"ByOrdinal", "t.#12"},
                                       {"NotLoaded", "absent.F"},
                                       {"NoDot", "tF"},
                                       {"NoFunction", "t."},
                                       {"Longest", "t." + name254},
                                       {"TooLong", "t." + name255}});
    EXPECT_EQ(lookup(source, "ByOrdinal"), nullptr);
    EXPECT_EQ(lookup(source, "NotLoaded"), nullptr);
    EXPECT_EQ(lookup(source, "NoDot"), nullptr);
    EXPECT_EQ(lookup(source, "NoFunction"), nullptr);
    // 256 characters are followed; a longer text is not cut to a different name.
    EXPECT_EQ(lookup(source, "Longest"), target.function(name254));
    EXPECT_EQ(lookup(source, "TooLong"), nullptr);
}

} // namespace
} // namespace mirel::testing
