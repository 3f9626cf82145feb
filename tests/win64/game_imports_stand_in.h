// The little of a game image that the file services need: import slots filled with the real
// kernel32 functions, and a game table that points at them. The slots start a zeroed region
// of the game image's size, so that reads at the measured build's fixed addresses (the key
// table, the controller records) find an idle game.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include <windows.h>

#include "game/image.h"
#include "game/memory.h"

namespace e2e {

class GameImportsStandIn {
  public:
    static constexpr const char* names[12] = {
        "GetFileAttributesW", "CreateDirectoryW",  "DeleteFileW",    "MoveFileExW",
        "FindFirstFileW",     "FindNextFileW",     "FindClose",      "VirtualAlloc",
        "VirtualQueryEx",     "GetCurrentProcess", "LoadLibraryExW", "LoadLibraryExA"};

    GameImportsStandIn()
        : slots_(static_cast<std::uint64_t*>(
              sim::game::reserve_image_memory(sim::game::layout::image_size))) {
        HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
        std::memcpy(table_.data(), "MIRLGTB1", 8);
        std::uint32_t version = 1;
        std::memcpy(table_.data() + 8, &version, 4);
        for (int i = 0; i < 12; ++i) {
            // Slot offsets relative to the "image base", which is this object's slot array.
            std::uint32_t offset = 0x10 + 8 * i;
            std::memcpy(table_.data() + 0xE4 + 4 * i, &offset, 4);
            slots_[2 + i] = reinterpret_cast<std::uint64_t>(GetProcAddress(kernel32, names[i]));
        }
    }
    // A game table slot of 0 means the game does not import that function.
    void drop(const std::string& name) {
        for (int i = 0; i < 12; ++i)
            if (name == names[i]) std::memset(table_.data() + 0xE4 + 4 * i, 0, 4);
    }
    std::uint64_t base() const { return reinterpret_cast<std::uint64_t>(slots_); }
    const void* table() const { return table_.data(); }

    ~GameImportsStandIn() {
        sim::game::release_image_memory(slots_, sim::game::layout::image_size);
    }
    GameImportsStandIn(const GameImportsStandIn&) = delete;
    GameImportsStandIn& operator=(const GameImportsStandIn&) = delete;

  private:
    std::uint64_t* slots_; // 14 slots, the first two unused
    std::array<unsigned char, 0x120> table_{};
};

} // namespace e2e
