#include "game/memory.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>

namespace sim::game {

void* reserve_image_memory(std::size_t size) {
    void* region = mmap(nullptr, size, PROT_READ | PROT_WRITE | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region == MAP_FAILED) {
        std::perror("sim: mapping the game image");
        std::abort();
    }
    return region;
}

void release_image_memory(void* region, std::size_t size) {
    munmap(region, size);
}

} // namespace sim::game
