// The host's view of the module's link table and of the game table it may publish.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define SIM_MSABI
#else
#define SIM_MSABI __attribute__((ms_abi))
#endif

namespace sim {

namespace slot {
inline constexpr std::size_t magic = 0x000, version = 0x008, ready = 0x00C, game_base = 0x010,
                             game_input = 0x018, build_stamp = 0x028, mod_position = 0x02C,
                             allocate = 0x030, free = 0x038, reallocate = 0x040, abort = 0x048,
                             memcpy = 0x050, memmove = 0x058, memset = 0x060, memcmp = 0x068,
                             frame_handler = 0x070, thread_id = 0x080, sleep = 0x088, lock = 0x090,
                             unlock = 0x098, qpc = 0x0A0, qpf = 0x0A8, debug_output = 0x0B0,
                             create_file = 0x0B8, read_file = 0x0C0, write_file = 0x0C8,
                             flush_file = 0x0D0, close_handle = 0x0D8, module_file_name = 0x0E0,
                             host_config = 0x0E8;
inline constexpr std::size_t first_service = allocate, last_service = module_file_name;
} // namespace slot

inline constexpr std::size_t link_size = 0x10E8;
inline constexpr std::size_t host_config_size = 4096;
inline constexpr std::uint32_t measured_build = 0x6AF783D4;

// What a host needs of one loaded copy of the module.
struct ModuleImage {
    unsigned char* link = nullptr;       // MIREL_LINK
    std::uint64_t* game_table = nullptr; // MIREL_GAME_TABLE
    void(SIM_MSABI* early_init)(std::uint64_t, std::uint64_t) = nullptr;
    void* input_hook = nullptr; // a detour: call it through sim::call_with_registers
    std::int32_t(SIM_MSABI* queue_action)(const char*, std::uint64_t) = nullptr;
    std::int32_t(SIM_MSABI* unload)() = nullptr;
};

} // namespace sim
