#include "fake_bus_memory.h"

#include <cstdlib>
#include <cstring>

namespace mirel::testing {

FakeBusMemory* FakeBusMemory::current_ = nullptr;

FakeBusMemory::FakeBusMemory(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        auto* memory = static_cast<std::uint8_t*>(std::aligned_alloc(0x10000, 0x40000));
        std::memset(memory, 0, 0x40000);
        candidates_.push_back({memory});
        addresses_.push_back(reinterpret_cast<std::uint64_t>(memory));
    }
    platform_ = {&available, &reserve, &query, &sleep, addresses_.data(), addresses_.size()};
    current_ = this;
}

FakeBusMemory::~FakeBusMemory() {
    current_ = nullptr;
    for (Candidate& c : candidates_) std::free(c.memory);
}

std::uint64_t FakeBusMemory::address(std::size_t candidate) const {
    return addresses_.at(candidate);
}

std::uint8_t* FakeBusMemory::bytes(std::size_t candidate) const {
    return candidates_.at(candidate).memory;
}

void FakeBusMemory::occupy(std::size_t candidate, Region region) {
    candidates_.at(candidate).taken = true;
    candidates_.at(candidate).region = region;
}

bool FakeBusMemory::available() {
    return current_->available_;
}

std::uint64_t FakeBusMemory::reserve(std::uint64_t address, std::uint64_t size) {
    std::lock_guard<std::mutex> lock(current_->mutex_);
    for (Candidate& c : current_->candidates_) {
        if (reinterpret_cast<std::uint64_t>(c.memory) != address) continue;
        if (c.taken || size > 0x40000) return 0;
        // Our own block from now on: a later reserve fails, a query finds it read-write.
        c.taken = true;
        c.region = Region{true, 0x04, 0, 0x40000};
        return address;
    }
    return 0;
}

Optional<win32::MemoryRegion> FakeBusMemory::query(std::uint64_t address) {
    std::lock_guard<std::mutex> lock(current_->mutex_);
    if (current_->unmapped_.count(address)) return {};
    for (Candidate& c : current_->candidates_) {
        if (reinterpret_cast<std::uint64_t>(c.memory) != address) continue;
        if (!c.taken) return win32::MemoryRegion{address, 0x40000, 0x01, false};
        return win32::MemoryRegion{std::uint64_t(std::int64_t(address) + c.region.base_offset),
                                   c.region.size, c.region.protection, c.region.committed};
    }
    return win32::MemoryRegion{address & ~std::uint64_t(0xFFF), 0x1000, 0x20, true};
}

void FakeBusMemory::sleep(std::uint32_t) {
    int n = current_->sleeps_.fetch_add(1) + 1;
    if (current_->on_sleep) current_->on_sleep(n);
}

} // namespace mirel::testing
