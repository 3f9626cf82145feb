#include "fake_game_imports.h"
#include "runtime/module_state.h"

#include "module_fixture.h"
#include "win32/game_imports.h"
#include "win32/windows_functions.h"

#include <cstdlib>
#include <cstring>

namespace mirel::testing {
namespace {

void forget_everything() {
    module::recreate_state_for_tests();
    link::record(&MIREL_LINK);
}

} // namespace

const char* const FakeGameImports::names[12] = {
    "GetFileAttributesW", "CreateDirectoryW",  "DeleteFileW",    "MoveFileExW",
    "FindFirstFileW",     "FindNextFileW",     "FindClose",      "VirtualAlloc",
    "VirtualQueryEx",     "GetCurrentProcess", "LoadLibraryExW", "LoadLibraryExA"};

std::uint32_t FakeGameImports::measured_slot(std::size_t index) {
    static constexpr std::uint32_t slots[12] = {0x6793950, 0x67938F8, 0x6793908, 0x6793D88,
                                                0x6793920, 0x6793928, 0x6793918, 0x6793A68,
                                                0x6793A78, 0x67934A8, 0x6793540, 0x6793538};
    return slots[index];
}

FakeGameImports::FakeGameImports() : slots_(span, 0) {
    use_host_services();
    forget_everything();
    MIREL_LINK.build_stamp = measured_build_stamp;
    MIREL_LINK.game_base = base();
}

FakeGameImports::~FakeGameImports() {
    MIREL_LINK.game_base = 0;
    MIREL_LINK.build_stamp = measured_build_stamp;
    MIREL_GAME_TABLE = 0;
    forget_everything();
}

std::uint64_t FakeGameImports::base() const {
    return reinterpret_cast<std::uint64_t>(slots_.data()) - first_offset;
}

void FakeGameImports::set_slot(std::uint32_t offset, std::uint64_t value) {
    if (offset < first_offset || offset + 8 > first_offset + span) std::abort();
    std::memcpy(&slots_[offset - first_offset], &value, 8);
}

void FakeGameImports::set_slot(std::uint32_t offset, const void* value) {
    set_slot(offset, reinterpret_cast<std::uint64_t>(value));
}

void FakeGameImports::publish_game_table(const std::uint32_t (&offsets)[12]) {
    table_.magic = game_table_magic;
    table_.version = game_table_version;
    std::memcpy(table_.import_slots, offsets, sizeof(offsets));
    link::check_game_table(reinterpret_cast<u64>(&table_));
}

} // namespace mirel::testing
