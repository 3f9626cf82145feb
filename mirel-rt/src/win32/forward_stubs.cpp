// The runtime functions the compiler may call, forwarded to the host's implementations
// through the link table, so that the image needs no C runtime and no import. Each stub
// loads its slot (the address of a cell), then jumps through the cell with the caller's
// arguments untouched.
#include "sys/link.h"

MIREL_EXPORT constinit int _fltused = 0x9875;

#define MIREL_FORWARD(name, offset)                                                                \
    "  .globl " #name "\n"                                                                         \
    "  .def " #name "; .scl 2; .type 32; .endef\n" #name ":\n"                                     \
    "  movq MIREL_LINK+" #offset "(%rip), %rax\n"                                                  \
    "  jmpq *(%rax)\n"

asm(".pushsection .text\n"
    "  .p2align 4\n" MIREL_FORWARD(memcpy, 0x50) MIREL_FORWARD(memmove, 0x58)
        MIREL_FORWARD(memset, 0x60) MIREL_FORWARD(bcmp, 0x68)
            MIREL_FORWARD(__CxxFrameHandler3, 0x70) "  .globl memcmp\n"
                                                     "  .def memcmp; .scl 2; .type 32; .endef\n"
                                                     "memcmp:\n"
                                                     "  jmp bcmp\n"
    "  .popsection\n");
