#include "game/memory.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace sim::game {

void* reserve_image_memory(std::size_t size) {
    void* region = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE);
    if (!region) {
        std::fprintf(stderr, "sim: reserving the game image failed (%lu)\n", GetLastError());
        std::abort();
    }
    return region;
}

void release_image_memory(void* region, std::size_t) {
    VirtualFree(region, 0, MEM_RELEASE);
}

} // namespace sim::game
