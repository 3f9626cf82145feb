#include "win32/peb.h"

#include <atomic>

namespace mirel::win32 {
namespace {
constinit std::atomic<const void*> g_block{nullptr};
} // namespace

// There is no loader list on Linux: tests hand in one they built.
const void* process_environment_block() {
    return g_block.load(std::memory_order_acquire);
}

void set_process_environment_block(const void* block) {
    g_block.store(block, std::memory_order_release);
}

} // namespace mirel::win32
