// Calling a detour with chosen argument registers, and a game routine that records them.
#pragma once

#include "host/link_layout.h"

#include <cstdint>

namespace sim {

struct alignas(16) ArgumentRegisters {
    std::uint64_t rcx, rdx, r8, r9;
    std::uint64_t xmm[4][2]; // xmm0 to xmm3, low and high halves
};

// What the recording game routine saw at its last call, and how often it ran.
struct GameInputRecord {
    ArgumentRegisters seen;
    std::uint64_t calls;
};

extern "C" GameInputRecord sim_game_input_record;

// The stand-in for the game's cheat-input routine: records its eight argument registers
// and returns rcx XOR game_input_result_key.
extern "C" SIM_MSABI std::uint64_t sim_game_input_routine();
inline constexpr std::uint64_t game_input_result_key = 0x5A5A0F0F12345678ull;

// Loads every argument register from `regs`, calls `target` and returns its rax.
extern "C" SIM_MSABI std::uint64_t sim_call_with_registers(void* target,
                                                           const ArgumentRegisters* regs);

} // namespace sim
