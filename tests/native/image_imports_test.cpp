// Finding what an image imports by ordinal, over small images built in memory: the module's
// name in any ASCII case, the ordinal among others, and tables that don't fit the image.
#include "win32/image_headers.h"
#include "win32/image_imports.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

namespace pe = win32::pe;

constexpr u64 by_ordinal = u64(1) << 63;

struct ImportedModule {
    std::string name;
    std::vector<u64> lookup; // what is imported: by ordinal, or a name's relative address
    std::vector<u64> bound;  // what the loader wrote, slot by slot
    bool lookup_table = true;
};

// Headers at 0x80, the import directory at 0x1000, the tables and names after it.
class TinyImage {
  public:
    static constexpr u32 size = 0x3000, directory = 0x1000, nt = 0x80;

    explicit TinyImage(const std::vector<ImportedModule>& modules) : bytes_(size) {
        put(0, pe::dos_magic, 2);
        put(pe::dos_new_header, nt, 4);
        put(nt, pe::signature, 4);
        put(nt + pe::file_optional_size, pe::full_optional_header, 2);
        u32 opt = nt + pe::optional_header;
        put(opt, pe::pe32_plus_magic, 2);
        put(opt + pe::optional_size_of_image, size, 4);
        put(opt + pe::optional_directory_count, pe::directory_slots, 4);
        set_directory(directory, u32(20 * (modules.size() + 1)));
        u32 tables = 0x1400, names = 0x2000;
        for (usize i = 0; i < modules.size(); ++i) {
            const ImportedModule& m = modules[i];
            u32 descriptor = directory + u32(20 * i);
            u32 lookup = tables, bound = tables + 8 * u32(m.lookup.size() + 1);
            tables = bound + 8 * u32(m.bound.size() + 1);
            for (usize k = 0; k < m.lookup.size(); ++k) put(lookup + 8 * u32(k), m.lookup[k], 8);
            for (usize k = 0; k < m.bound.size(); ++k) put(bound + 8 * u32(k), m.bound[k], 8);
            if (m.lookup_table) put(descriptor + 0, lookup, 4);
            put(descriptor + 12, names, 4);
            put(descriptor + 16, bound, 4);
            std::memcpy(bytes_.data() + names, m.name.c_str(), m.name.size() + 1);
            names += u32(m.name.size() + 1);
        }
    }
    void set_directory(u32 address, u32 length) {
        u32 entry = nt + pe::optional_header + pe::optional_directories +
                    pe::directory_entry_size * pe::import_directory;
        put(entry, address, 4);
        put(entry + 4, length, 4);
    }
    void set_directory_count(u32 count) {
        put(nt + pe::optional_header + pe::optional_directory_count, count, 4);
    }
    void put(u32 at, u64 value, int bytes) { std::memcpy(bytes_.data() + at, &value, bytes); }
    u64 base() const { return reinterpret_cast<u64>(bytes_.data()); }

  private:
    std::vector<unsigned char> bytes_;
};

const ImportedModule kernel32 = {"kernel32.dll", {0x2800, by_ordinal | 1}, {0x7001, 0x7002}};

TEST(ImageImports, TheBoundSlotOfTheOrdinalOfTheNamedModule) {
    struct Case {
        const char* what;
        std::vector<ImportedModule> modules;
        u64 found;
    };
    const Case cases[] = {
        {"after another module", {kernel32, {"gameinput.dll", {by_ordinal | 1}, {0xAB00}}}, 0xAB00},
        {"named in capitals", {{"GAMEINPUT.DLL", {by_ordinal | 1}, {0xAB00}}}, 0xAB00},
        {"among other ordinals",
         {{"gameinput.dll", {by_ordinal | 2, by_ordinal | 1, by_ordinal | 3}, {0xA2, 0xA1, 0xA3}}},
         0xA1},
        {"only another module's ordinal 1", {kernel32}, 0},
        {"a longer name", {{"gameinput.dll2", {by_ordinal | 1}, {0xAB00}}}, 0},
        {"a shorter name", {{"gameinput.dl", {by_ordinal | 1}, {0xAB00}}}, 0},
        {"only ordinal 2", {{"gameinput.dll", {by_ordinal | 2}, {0xAB00}}}, 0},
        // A by-name entry whose name lies at relative address 1 is not ordinal 1.
        {"by name", {{"gameinput.dll", {1}, {0xAB00}}}, 0},
        // Unbound, the slots would hold what the lookup table holds: they are never read as it.
        {"no lookup table", {{"gameinput.dll", {}, {by_ordinal | 1}, false}}, 0},
        {"the slot still empty", {{"gameinput.dll", {by_ordinal | 1}, {0}}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyImage image(c.modules);
        EXPECT_EQ(
            reinterpret_cast<u64>(win32::bound_import_by_ordinal(image.base(), "gameinput.dll", 1)),
            c.found);
    }
}

TEST(ImageImports, TablesThatDoNotFitTheImageFindNothing) {
    const std::vector<ImportedModule> modules = {{"gameinput.dll", {by_ordinal | 1}, {0xAB00}}};
    struct Case {
        const char* what;
        void (*damage)(TinyImage&);
    };
    const Case cases[] = {
        {"no import directory", [](TinyImage& i) { i.set_directory(0, 0); }},
        {"fewer directory slots", [](TinyImage& i) { i.set_directory_count(1); }},
        {"directory past the end", [](TinyImage& i) { i.set_directory(TinyImage::size - 20, 40); }},
        {"name past the end", [](TinyImage& i) { i.put(TinyImage::directory + 12, 0xFFFFFF, 4); }},
        {"lookup table past the end",
         [](TinyImage& i) { i.put(TinyImage::directory + 0, TinyImage::size - 4, 4); }},
        {"bound slots past the end",
         [](TinyImage& i) { i.put(TinyImage::directory + 16, TinyImage::size, 4); }},
        {"not a 64-bit image", [](TinyImage& i) { i.put(0, 0, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyImage image(modules);
        ASSERT_NE(win32::bound_import_by_ordinal(image.base(), "gameinput.dll", 1), nullptr);
        c.damage(image);
        EXPECT_EQ(win32::bound_import_by_ordinal(image.base(), "gameinput.dll", 1), nullptr);
    }
    EXPECT_EQ(win32::bound_import_by_ordinal(0, "gameinput.dll", 1), nullptr);
}

// A lookup table that runs to the image's end without its closing entry ends the walk there.
TEST(ImageImports, AnUnendedLookupTableStopsAtTheImagesEnd) {
    TinyImage image({{"gameinput.dll", {by_ordinal | 1}, {0xAB00}}});
    u32 lookup = TinyImage::size - 16;
    image.put(TinyImage::directory + 0, lookup, 4);
    image.put(lookup, by_ordinal | 2, 8);
    image.put(lookup + 8, by_ordinal | 3, 8);
    EXPECT_EQ(win32::bound_import_by_ordinal(image.base(), "gameinput.dll", 1), nullptr);
}

} // namespace
} // namespace mirel::testing
