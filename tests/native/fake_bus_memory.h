// Memory for the bus in a test: blocks of the test's own stand at the candidate addresses, and
// the memory functions answer for them the way Windows would. Anything else asked about reads
// as mapped code, unless the test unmapped it.
#pragma once

#include "bus/platform.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

namespace mirel::testing {

class FakeBusMemory {
  public:
    // What the query answers for a candidate that someone else already holds.
    struct Region {
        bool committed = true;
        std::uint32_t protection = 0x04;
        std::int64_t base_offset = 0; // the region starts this far from the candidate
        std::uint64_t size = 0x40000;
    };

    explicit FakeBusMemory(std::size_t candidates = 4);
    ~FakeBusMemory();
    FakeBusMemory(const FakeBusMemory&) = delete;
    FakeBusMemory& operator=(const FakeBusMemory&) = delete;

    const bus::Platform& platform() const { return platform_; }
    std::uint64_t address(std::size_t candidate) const;
    std::uint8_t* bytes(std::size_t candidate) const;

    // The candidate is taken by someone else: reserving fails and the query answers `region`.
    void occupy(std::size_t candidate) { occupy(candidate, Region{true, 0x04, 0, 0x40000}); }
    void occupy(std::size_t candidate, Region region);
    // The memory at `address` is gone: queries there find nothing.
    void unmap(std::uint64_t address) { unmapped_.insert(address); }

    void set_available(bool on) { available_ = on; }
    int sleeps() const { return sleeps_.load(); }
    // Runs on each sleep, with the number of sleeps so far.
    std::function<void(int)> on_sleep;

  private:
    static FakeBusMemory* current_;
    static bool available();
    static std::uint64_t reserve(std::uint64_t address, std::uint64_t size);
    static Optional<win32::MemoryRegion> query(std::uint64_t address);
    static void sleep(std::uint32_t ms);

    struct Candidate {
        std::uint8_t* memory;
        bool taken = false;
        Region region;
    };
    std::vector<Candidate> candidates_;
    std::vector<std::uint64_t> addresses_;
    std::set<std::uint64_t> unmapped_;
    std::mutex mutex_;
    bool available_ = true;
    std::atomic<int> sleeps_{0};
    bus::Platform platform_;
};

} // namespace mirel::testing
