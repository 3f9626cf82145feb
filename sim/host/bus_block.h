// The inter-mod bus block as an outsider sees it: found at the first of its fixed addresses
// that holds one, and read field by field at the offsets every mod lays it out at, so that a
// scenario can show what the mods published without asking any of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct BusBlockView {
    std::uint64_t address = 0; // 0: no block in this process
    std::uint64_t event_head = 0;
    struct Slot {
        unsigned index;
        std::string name, version;
        std::uint32_t generation;
        std::uint64_t heartbeat;
        std::uint64_t entry;
    };
    struct Export {
        unsigned entry;
        unsigned owner; // slot index + 1
        unsigned kind;
        std::string name, value;
    };
    struct Event {
        std::uint64_t sequence;
        unsigned sender; // slot index + 1
        std::string name;
        unsigned payload_length;
    };
    std::vector<Slot> slots;     // the taken ones
    std::vector<Export> exports; // the used ones
    std::vector<Event> events;   // the newest, oldest first
};

// The block's address, or 0 (natively there is none).
std::uint64_t platform_bus_block();

// Reads the block at `address` (0: an empty view); at most `last_events` events.
BusBlockView read_bus_block(std::uint64_t address, std::size_t last_events);

} // namespace sim
