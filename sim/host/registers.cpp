/*
 * Moves the eight argument registers between memory and the CPU in naked assembly, where no
 * prologue can disturb them: one routine loads them and calls a target, the other stores what
 * arrived in a shared global record.
 */
#include "host/registers.h"

extern "C" {
sim::GameInputRecord sim_game_input_record = {};
}

extern "C" SIM_MSABI __attribute__((naked)) std::uint64_t sim_game_input_routine() {
    // Only rax is overwritten, so the arguments are stored as they came. Offset 96 is `calls`: 32
    // bytes of integers plus 64 of xmm.
    asm("leaq sim_game_input_record(%rip), %rax\n"
        "movq %rcx, 0(%rax)\n"
        "movq %rdx, 8(%rax)\n"
        "movq %r8, 16(%rax)\n"
        "movq %r9, 24(%rax)\n"
        "movdqu %xmm0, 32(%rax)\n"
        "movdqu %xmm1, 48(%rax)\n"
        "movdqu %xmm2, 64(%rax)\n"
        "movdqu %xmm3, 80(%rax)\n"
        "incq 96(%rax)\n"
        "movabsq $0x5A5A0F0F12345678, %rax\n"
        "xorq %rcx, %rax\n"
        "ret\n");
}

extern "C" SIM_MSABI __attribute__((naked)) std::uint64_t
sim_call_with_registers(void*, const sim::ArgumentRegisters*) {
    // The target moves to rax before rcx is reloaded. Pushing rbx realigns the stack to 16 bytes,
    // and 0x20 more is the callee's shadow space.
    asm("pushq %rbx\n"
        "subq $0x20, %rsp\n"
        "movq %rcx, %rax\n"
        "movq %rdx, %rbx\n"
        "movq 0(%rbx), %rcx\n"
        "movq 8(%rbx), %rdx\n"
        "movq 16(%rbx), %r8\n"
        "movq 24(%rbx), %r9\n"
        "movdqu 32(%rbx), %xmm0\n"
        "movdqu 48(%rbx), %xmm1\n"
        "movdqu 64(%rbx), %xmm2\n"
        "movdqu 80(%rbx), %xmm3\n"
        "callq *%rax\n"
        "addq $0x20, %rsp\n"
        "popq %rbx\n"
        "ret\n");
}
