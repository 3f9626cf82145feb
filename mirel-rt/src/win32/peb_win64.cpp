#include "win32/peb.h"

namespace mirel::win32 {

// On x64 Windows the thread environment block keeps the process block's address at gs:[0x60].
const void* process_environment_block() {
    const void* block;
    asm volatile("movq %%gs:0x60, %0" : "=r"(block));
    return block;
}

} // namespace mirel::win32
