// The built DLL as a host sees it: exactly the exports, no import at all, within its size,
// relocatable, the link table aligned and pre-filled, the forwarding stubs jumping through their
// slots.
#include "pe/pe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

const sim::pe::Image& dll() {
    static sim::pe::Image image = [] {
        const char* path = std::getenv("MIREL_DLL");
        return sim::pe::Image(sim::pe::read_file_bytes(path ? path : ""));
    }();
    return image;
}

std::map<std::string, std::uint32_t> exports() {
    std::map<std::string, std::uint32_t> out;
    for (const auto& e : dll().exports()) out[e.name] = e.rva;
    return out;
}

const sim::pe::Section* section_of(std::uint32_t rva) {
    for (const auto& s : dll().sections())
        if (rva >= s.virtual_address &&
            rva < s.virtual_address + std::max(s.virtual_size, s.raw_size))
            return &s;
    return nullptr;
}

constexpr std::uint32_t executable = 0x20000000, writable = 0x80000000;

TEST(DllShape, ParsesAsPe32Plus) {
    ASSERT_TRUE(dll().ok()) << dll().error();
}

TEST(DllShape, ExportsExactlyTheModuleInterface) {
    std::set<std::string> names;
    for (const auto& e : dll().exports()) names.insert(e.name);
    std::set<std::string> expected = {"MIREL_LINK",
                                      "MIREL_GAME_TABLE",
                                      "mirel_early_init",
                                      "mirel_input_hook",
                                      "mirel_queue_action",
                                      "mirel_unload",
                                      "memcpy",
                                      "memmove",
                                      "memset",
                                      "memcmp",
                                      "bcmp",
                                      "__CxxFrameHandler3",
                                      "_fltused"};
    EXPECT_EQ(names, expected);
}

TEST(DllShape, HasNoImportAtAll) {
    EXPECT_EQ(dll().directory(1).rva, 0u);
    EXPECT_EQ(dll().directory(1).size, 0u);
    EXPECT_EQ(dll().directory(12).rva, 0u); // import address table
    EXPECT_EQ(dll().directory(13).rva, 0u); // delay imports
    EXPECT_TRUE(dll().imported_dlls().empty());
    for (const auto& s : dll().sections()) EXPECT_NE(s.name, ".idata");
}

TEST(DllShape, HasNoRuntimeLibraryLeftovers) {
    EXPECT_EQ(dll().directory(9).rva, 0u); // thread-local storage
    for (const auto& s : dll().sections()) {
        EXPECT_NE(s.name, ".CRT") << "static constructors";
        EXPECT_NE(s.name, ".tls");
    }
}

// A player downloads it and a host maps it into the game: the size is a budget (568 KiB with
// the menu movie, the speech movie and its font, the inter-mod bus, the game events, the
// game's language switch, the translations packed, the button prompts, the speech board and
// its drawing, and the controller menu chord with its picker).
// Optimising for speed or keeping the symbol table breaks it by far.
TEST(DllShape, FitsItsSizeBudget) {
    EXPECT_LT(dll().bytes().size(), 568u * 1024) << "bytes";
}

TEST(DllShape, IsRelocatable) {
    EXPECT_NE(dll().directory(5).rva, 0u);
    auto relocs = dll().relocations();
    ASSERT_FALSE(relocs.empty());
    for (const auto& r : relocs) EXPECT_EQ(r.type, 10) << "only 64-bit relocations expected";
    EXPECT_TRUE(dll().dll_characteristics() & 0x40) << "dynamic base";
}

TEST(DllShape, LinkTableIsAlignedWritableAndPreFilled) {
    auto ex = exports();
    ASSERT_TRUE(ex.count("MIREL_LINK"));
    std::uint32_t rva = ex["MIREL_LINK"];
    EXPECT_EQ(rva % 4096, 0u);
    const auto* s = section_of(rva);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->characteristics & writable);
    EXPECT_LE(rva + 0x10E8, s->virtual_address + s->virtual_size);
    auto bytes = dll().read(rva, 0x10E8);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "MIRLLNK1");
    std::uint32_t version;
    std::memcpy(&version, bytes.data() + 8, 4);
    EXPECT_EQ(version, 2u);
    // Everything the host fills starts as zero (bytes past the raw data are zero anyway).
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 12, bytes.end(), [](std::uint8_t b) { return b == 0; }));
    // Nothing else may share the table's 0x10E8 bytes.
    for (const auto& [name, other] : ex) {
        if (name == "MIREL_LINK") continue;
        EXPECT_FALSE(other >= rva && other < rva + 0x10E8) << name;
    }
}

TEST(DllShape, GameTableSlotStartsAtZero) {
    auto ex = exports();
    ASSERT_TRUE(ex.count("MIREL_GAME_TABLE"));
    const auto* s = section_of(ex["MIREL_GAME_TABLE"]);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->characteristics & writable);
    auto bytes = dll().read(ex["MIREL_GAME_TABLE"], 8);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(DllShape, EntryPointsAreCode) {
    auto ex = exports();
    for (const char* name :
         {"mirel_early_init", "mirel_input_hook", "mirel_queue_action", "mirel_unload"}) {
        ASSERT_TRUE(ex.count(name)) << name;
        const auto* s = section_of(ex[name]);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->characteristics & executable) << name;
    }
}

// mov rax, [rip + disp32] ; jmp qword [rax]
TEST(DllShape, ForwardingStubsJumpThroughTheirSlots) {
    auto ex = exports();
    std::uint32_t link = ex["MIREL_LINK"];
    struct Stub {
        const char* name;
        std::uint32_t slot;
    };
    for (Stub stub : {Stub{"memcpy", 0x50}, Stub{"memmove", 0x58}, Stub{"memset", 0x60},
                      Stub{"bcmp", 0x68}, Stub{"__CxxFrameHandler3", 0x70}}) {
        ASSERT_TRUE(ex.count(stub.name)) << stub.name;
        std::uint32_t at = ex[stub.name];
        auto code = dll().read(at, 9);
        ASSERT_EQ(code.size(), 9u);
        EXPECT_EQ(code[0], 0x48) << stub.name;
        EXPECT_EQ(code[1], 0x8B) << stub.name;
        EXPECT_EQ(code[2], 0x05) << stub.name;
        std::int32_t disp;
        std::memcpy(&disp, code.data() + 3, 4);
        EXPECT_EQ(at + 7 + disp, link + stub.slot) << stub.name;
        EXPECT_EQ(code[7], 0xFF) << stub.name;
        EXPECT_EQ(code[8], 0x20) << stub.name;
    }
    auto code = dll().read(ex["memcmp"], 5);
    ASSERT_EQ(code.size(), 5u);
    std::uint32_t target = 0;
    if (code[0] == 0xE9) {
        std::int32_t disp;
        std::memcpy(&disp, code.data() + 1, 4);
        target = ex["memcmp"] + 5 + disp;
    } else if (code[0] == 0xEB) {
        target = ex["memcmp"] + 2 + std::int8_t(code[1]);
    }
    EXPECT_EQ(target, ex["bcmp"]);
}

} // namespace
