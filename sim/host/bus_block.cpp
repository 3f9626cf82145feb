#include "host/bus_block.h"

#include <cstring>

namespace sim {
namespace {

// The block's layout: offsets and widths that mods of every version rely on.
constexpr std::uint64_t magic = 0x315355424C52494Dull; // "MIRLBUS1"
constexpr std::size_t slots_at = 0x40, slot_size = 88, slot_count = 64;
constexpr std::size_t exports_at = 0x1640, export_size = 176, export_count = 512;
constexpr std::size_t events_at = 0x17640, event_size = 512, event_count = 256;
constexpr std::size_t name_width = 48, version_width = 16, value_width = 120;

template <typename T>
T read(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::string field(const unsigned char* at, std::size_t width) {
    std::size_t n = 0;
    while (n < width && at[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

} // namespace

BusBlockView read_bus_block(std::uint64_t address, std::size_t last_events) {
    BusBlockView view;
    if (address == 0) return view;
    const auto* block = reinterpret_cast<const unsigned char*>(address);
    if (read<std::uint64_t>(block) != magic || read<std::uint32_t>(block + 0x18) == 0) return view;
    view.address = address;
    view.event_head = read<std::uint64_t>(block + 0x20);
    for (unsigned i = 0; i < slot_count; ++i) {
        const unsigned char* s = block + slots_at + i * slot_size;
        std::uint32_t generation = read<std::uint32_t>(s + 0x30);
        if (generation == 0) continue;
        view.slots.push_back({i, field(s, name_width), field(s + 0x48, version_width), generation,
                              read<std::uint64_t>(s + 0x38), read<std::uint64_t>(s + 0x40)});
    }
    for (unsigned i = 0; i < export_count; ++i) {
        const unsigned char* e = block + exports_at + i * export_size;
        std::uint16_t owner = read<std::uint16_t>(e);
        if (owner == 0) continue;
        view.exports.push_back(
            {i, owner, e[2], field(e + 8, name_width), field(e + 8 + name_width, value_width)});
    }
    std::uint64_t first = view.event_head > last_events ? view.event_head - last_events : 0;
    if (view.event_head > event_count && first < view.event_head - event_count)
        first = view.event_head - event_count;
    // Sequence numbers start at 1: a zeroed entry is no event.
    if (first < 1) first = 1;
    for (std::uint64_t s = first; s < view.event_head; ++s) {
        const unsigned char* e = block + events_at + (s % event_count) * event_size;
        if (read<std::uint64_t>(e) != s) continue;
        view.events.push_back({s, read<std::uint16_t>(e + 8), field(e + 16, name_width),
                               read<std::uint16_t>(e + 10)});
    }
    return view;
}

} // namespace sim
