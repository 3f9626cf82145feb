// Memory for the stand-in game's image: one zeroed region that may hold code.
#pragma once

#include <cstddef>

namespace sim::game {

// Readable, writable and executable; pages cost nothing until touched. Aborts on failure.
void* reserve_image_memory(std::size_t size);
void release_image_memory(void* region, std::size_t size);

} // namespace sim::game
