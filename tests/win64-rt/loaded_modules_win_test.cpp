// The run-time lookups against a real process: Wine's loader list, kernel32's forwarders,
// the window group and the memory query.
#include "host/host.h"
#include "host/link_layout.h"
#include "host/mod_copy.h"
#include "rt_fixture.h"
#include "runtime/module_state.h"
#include "sys/link.h"
#include "win32/game_imports.h"
#include "win32/loaded_modules.h"
#include "win32/memory_query.h"
#include "win32/windows_functions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace mirel;

using rt_test::host;

using rt_test::connect_link;

// Compares the module's own run-time lookups with what the Win32 API answers in the same process:
// module handles, export addresses, window functions and memory regions. The fixture connects the
// link table and gives each test fresh module state. The forwarder test reads an export directory
// by hand to collect its cases. The memory test builds a small game table whose slots lead to real
// kernel32 functions, so the module's query runs through the same indirection as in a game.
class RealProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        connect_link();
        module::recreate_state_for_tests();
    }
    void TearDown() override {
        module::recreate_state_for_tests();
        // The link table is global to this program, and the memory test aims the base at an array
        // on its own stack. Left set, it would reach the next test as a dangling address.
        MIREL_LINK.game_base = 0;
    }
};

struct Forwarder {
    std::string name;
    std::string text;
};

// kernel32's exports whose address lies inside its export directory.
std::vector<Forwarder> forwarders_of(HMODULE module) {
    // A module handle is the address the image is mapped at, so adding an RVA to it gives a usable
    // pointer.
    auto base = reinterpret_cast<const unsigned char*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto dir = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    auto names = reinterpret_cast<const DWORD*>(base + dir->AddressOfNames);
    auto ordinals = reinterpret_cast<const WORD*>(base + dir->AddressOfNameOrdinals);
    auto functions = reinterpret_cast<const DWORD*>(base + dir->AddressOfFunctions);
    std::vector<Forwarder> out;
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
        // Names and name ordinals run in parallel, and the ordinal stored here is already an index
        // into the function array, without the directory's ordinal base. If ordinals[i] is 5, the
        // address is functions[5].
        DWORD rva = functions[ordinals[i]];
        // An RVA in this range points at text of the form MODULE.Function, not at code. A
        // directory at 0x1000 with size 0x200 covers 0x1000 to 0x11FF; an RVA of 0x1200 is an
        // ordinary export.
        if (rva >= entry.VirtualAddress && rva < entry.VirtualAddress + entry.Size)
            out.push_back({reinterpret_cast<const char*>(base + names[i]),
                           reinterpret_cast<const char*>(base + rva)});
    }
    return out;
}

Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

TEST_F(RealProcess, FindsTheLoadedSystemModules) {
    // GetModuleHandleA ignores case, so the module's lookup must do so too to return the same
    // handle for these mixed spellings.
    for (const char* name : {"kernel32.dll", "KERNELBASE.DLL", "ntdll.dll"}) {
        HMODULE expected = GetModuleHandleA(name);
        ASSERT_NE(expected, nullptr) << name;
        EXPECT_EQ(win32::find_loaded_module(Str::from_cstr(name)), expected) << name;
    }
    EXPECT_EQ(win32::find_loaded_module("no-such-module.dll"), nullptr);
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    EXPECT_EQ(win32::find_export(kernel32, "GetCurrentProcessId"),
              reinterpret_cast<void*>(GetProcAddress(kernel32, "GetCurrentProcessId")));
}

TEST_F(RealProcess, Kernel32ForwardersLeadWhereGetProcAddressGoes) {
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    int followed = 0;
    for (const Forwarder& f : forwarders_of(kernel32)) {
        // Splits at the last dot: NTDLL.RtlFreeHeap gives NTDLL and RtlFreeHeap. The module part
        // has no extension, so .dll is added before asking for its handle.
        std::string target = f.text.substr(0, f.text.rfind('.'));
        std::string function = f.text.substr(f.text.rfind('.') + 1);
        // Only forwarders into modules that are loaded by that name and to named functions.
        if (function.empty() || function[0] == '#' || !GetModuleHandleA((target + ".dll").c_str()))
            continue;
        // GetProcAddress follows the forwarder itself, so the expected value is the final function
        // and not the address of the forwarder text.
        void* expected = reinterpret_cast<void*>(GetProcAddress(kernel32, f.name.c_str()));
        EXPECT_EQ(win32::find_export(kernel32, view(f.name)), expected) << f.name << " " << f.text;
        ++followed;
    }
    // Without this the test would pass even if the loop had skipped every forwarder.
    EXPECT_GT(followed, 0) << "kernel32 has no forwarder into a loaded module";
}

TEST_F(RealProcess, WindowsFunctionsResolveOnceUser32IsLoaded) {
    // The handle is not released, so user32 stays loaded while the addresses below are compared.
    ASSERT_NE(LoadLibraryW(L"user32.dll"), nullptr);
    const win32::WindowsFunctions* group = win32::windows_functions();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->get_current_process_id(), GetCurrentProcessId());
    HMODULE user32 = GetModuleHandleA("user32.dll");
    EXPECT_EQ(reinterpret_cast<void*>(group->get_async_key_state),
              reinterpret_cast<void*>(GetProcAddress(user32, "GetAsyncKeyState")));
    EXPECT_EQ(group->call_window_proc_w,
              reinterpret_cast<void*>(GetProcAddress(user32, "CallWindowProcW")));
    // This program has no window of its own.
    EXPECT_FALSE(win32::game_window_is_foreground());
    // A second call must return the same group, not another one built from a new lookup.
    EXPECT_EQ(win32::windows_functions(), group);
}

// The real VirtualQueryEx behind a game table, to check the record's layout.
TEST_F(RealProcess, MemoryQueryReadsTheRealRecord) {
    HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
    // Stands in for a piece of the game's import table: each element holds a function address, as
    // the loader would leave it.
    std::uint64_t slots[2] = {
        reinterpret_cast<std::uint64_t>(GetProcAddress(kernel32, "VirtualQueryEx")),
        reinterpret_cast<std::uint64_t>(GetProcAddress(kernel32, "GetCurrentProcess"))};
    GameTable table = {};
    table.magic = game_table_magic;
    table.version = game_table_version;
    table.import_slots[8] = 0x10;
    table.import_slots[9] = 0x18;
    // Slots are offsets from the game base, so the base is placed 0x10 below the array: base +
    // 0x10 is slots[0] and base + 0x18 is slots[1].
    MIREL_LINK.game_base = reinterpret_cast<std::uint64_t>(slots) - 0x10;
    link::check_game_table(reinterpret_cast<u64>(&table));

    const SIZE_T size = 3 * 4096;
    // Three pages are reserved and just the first is committed, so one allocation holds two
    // regions in different states.
    void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(VirtualAlloc(block, 4096, MEM_COMMIT, PAGE_READWRITE), nullptr);
    auto at = reinterpret_cast<std::uint64_t>(block);

    // An address inside the page must still give the region from its start: base at, not at + 100,
    // and size 4096.
    Optional<win32::MemoryRegion> committed_answer = win32::query_memory(at + 100);
    ASSERT_TRUE(committed_answer.has_value());
    win32::MemoryRegion committed = committed_answer.value();
    EXPECT_EQ(committed.base, at);
    EXPECT_EQ(committed.size, 4096u);
    EXPECT_EQ(committed.protection, DWORD(PAGE_READWRITE));
    EXPECT_TRUE(committed.committed);
    Optional<win32::MemoryRegion> reserved_answer = win32::query_memory(at + 4096);
    ASSERT_TRUE(reserved_answer.has_value());
    win32::MemoryRegion reserved = reserved_answer.value();
    // The allocation still begins at the first page, so this tells the region's base from the
    // allocation's base, which are equal in the first query. The remaining two pages make 8192
    // bytes.
    EXPECT_EQ(reserved.base, at + 4096);
    EXPECT_EQ(reserved.size, 2 * 4096u);
    EXPECT_FALSE(reserved.committed);
    VirtualFree(block, 0, MEM_RELEASE);
    module::recreate_state_for_tests();
}

} // namespace
