// The runtime functions the compiler may call, forwarded to the host's implementations
// through the link table, so that the image needs no C runtime and no import. Each stub
// loads its slot (the address of a cell), then jumps through the cell with the caller's
// arguments untouched.
#include "sys/link.h"

using mirel::usize;

extern "C" {

constinit int _fltused = 0x9875;

#define MIREL_FORWARD_BODY(offset)                                                                 \
    asm("movq MIREL_LINK+" #offset "(%rip), %rax\n"                                                \
        "jmpq *(%rax)\n")

__attribute__((naked)) void* memcpy(void*, const void*, usize) {
    MIREL_FORWARD_BODY(0x50);
}
__attribute__((naked)) void* memmove(void*, const void*, usize) {
    MIREL_FORWARD_BODY(0x58);
}
__attribute__((naked)) void* memset(void*, int, usize) {
    MIREL_FORWARD_BODY(0x60);
}
__attribute__((naked)) int bcmp(const void*, const void*, usize) {
    MIREL_FORWARD_BODY(0x68);
}
__attribute__((naked)) void __CxxFrameHandler3() {
    MIREL_FORWARD_BODY(0x70);
}
__attribute__((naked)) int memcmp(const void*, const void*, usize) {
    asm("jmp bcmp\n");
}
}
