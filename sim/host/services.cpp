// The services every platform provides the same way.
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {
namespace {

// Allocation, release and reallocation all go through the current Host, so a block from this slot
// has to come back through its two neighbours, not the C runtime.
SIM_MSABI void* svc_allocate(std::size_t n) {
    return Host::current().allocate(n);
}
SIM_MSABI void svc_free(void* p) {
    Host::current().release(p);
}
SIM_MSABI void* svc_reallocate(void* p, std::size_t n) {
    return Host::current().reallocate(p, n);
}
SIM_MSABI void svc_abort() {
    std::fprintf(stderr, "sim: the module called abort\n");
    // _Exit runs no exit handlers or destructors, so the message is pushed out first.
    std::fflush(stderr);
    std::_Exit(134);
}
// The slot gets this wrapper and not std::memcpy itself, so the call follows the SIM_MSABI
// convention. Overlapping ranges belong to the memmove slot.
SIM_MSABI void* svc_memcpy(void* d, const void* s, std::size_t n) {
    return std::memcpy(d, s, n);
}
SIM_MSABI void* svc_memmove(void* d, const void* s, std::size_t n) {
    return std::memmove(d, s, n);
}
SIM_MSABI void* svc_memset(void* d, int c, std::size_t n) {
    return std::memset(d, c, n);
}
SIM_MSABI int svc_memcmp(const void* a, const void* b, std::size_t n) {
    return std::memcmp(a, b, n);
}
// Reads no arguments and doesn't return: reaching this slot ends the process.
SIM_MSABI void svc_frame_handler() {
    std::abort();
}
SIM_MSABI std::uint32_t svc_thread_id() {
    return fake_or_real_thread_id();
}
SIM_MSABI void svc_sleep(std::uint32_t ms) {
    Host::current().sleep(ms);
}
// Waits out a held clock before sampling, so a blocked reader gets the time after release.
// Microseconds times 10 give ticks of the 10,000,000 per second that svc_qpf reports: 1,500 us
// reads as 15,000 ticks. Change the two together.
SIM_MSABI int svc_qpc(std::int64_t* out) {
    Host::current().wait_if_clock_held();
    Host::current().note_clock_read();
    *out = std::int64_t(Host::current().time_us() * 10);
    return 1;
}
SIM_MSABI int svc_qpf(std::int64_t* out) {
    *out = 10000000;
    return 1;
}
SIM_MSABI void svc_debug_output(const char* text) {
    Host::current().record_debug_output(text);
}

} // namespace

void* platform_lock_service(std::size_t slot);

void* platform_service(std::size_t at) {
    switch (at) {
    case slot::allocate:
        return reinterpret_cast<void*>(&svc_allocate);
    case slot::free:
        return reinterpret_cast<void*>(&svc_free);
    case slot::reallocate:
        return reinterpret_cast<void*>(&svc_reallocate);
    case slot::abort:
        return reinterpret_cast<void*>(&svc_abort);
    case slot::memcpy:
        return reinterpret_cast<void*>(&svc_memcpy);
    case slot::memmove:
        return reinterpret_cast<void*>(&svc_memmove);
    case slot::memset:
        return reinterpret_cast<void*>(&svc_memset);
    case slot::memcmp:
        return reinterpret_cast<void*>(&svc_memcmp);
    case slot::frame_handler:
        return reinterpret_cast<void*>(&svc_frame_handler);
    case slot::thread_id:
        return reinterpret_cast<void*>(&svc_thread_id);
    case slot::sleep:
        return reinterpret_cast<void*>(&svc_sleep);
    case slot::lock:
    case slot::unlock:
        return platform_lock_service(at);
    case slot::qpc:
        return reinterpret_cast<void*>(&svc_qpc);
    case slot::qpf:
        return reinterpret_cast<void*>(&svc_qpf);
    case slot::debug_output:
        return reinterpret_cast<void*>(&svc_debug_output);
    default:
        // Slots not listed above fall through to the platform's file services, whose null for an
        // unknown slot is passed on to the caller.
        return platform_file_service(at);
    }
}

} // namespace sim
