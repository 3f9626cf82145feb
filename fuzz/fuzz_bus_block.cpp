// A bus block of any bytes, as another mod or a foreign program may have left it: joining it,
// listing its mods and exports, reading its events, electing hosts and leaving never crash,
// and every text read from it is valid UTF-8.
#include "bus/attachment.h"
#include "bus/election.h"
#include "fuzz_host.h"
#include "sys/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

u8* g_block = nullptr;

bool available() {
    return true;
}
u64 reserve(u64, u64) {
    return 0; // someone else made it
}
Optional<win32::MemoryRegion> query(u64 address) {
    return win32::MemoryRegion{address, bus::block_size, 0x04, true};
}
void sleep(u32) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    if (!g_block) g_block = static_cast<u8*>(std::aligned_alloc(0x10000, bus::block_size));
    std::memset(g_block, 0, bus::block_size);
    // The input lays out the block from the event head on; the header says it is ready, so
    // that everything behind it is read.
    usize from = __builtin_offsetof(bus::Header, event_head);
    std::memcpy(g_block + from, data,
                size < bus::block_size - from ? size : bus::block_size - from);
    auto* block = reinterpret_cast<bus::Block*>(g_block);
    block->header.magic = bus::bus_magic;
    block->header.version = bus::layout_version;
    block->header.size = bus::block_size;
    block->header.lock = 0;
    block->header.ready = 1;

    u64 candidate = reinterpret_cast<u64>(g_block);
    bus::Platform platform{&available, &reserve, &query, &sleep, &candidate, 1};
    bus::ExportSpec exports[] = {{bus::menu_kind, "menu", "Fuzz"},
                                 {bus::pad_kind, "pad_host", "4"},
                                 {bus::speech_kind, "speech_host", "1"}};
    bus::Attachment mod;
    u64 now = 100000;
    if (!mod.attach(platform, {"mirel-fuzz", "1", 0, now, exports, 3})) return 0;

    bus::Listing listing;
    mod.list(listing, now);
    for (const bus::ModView& m : listing.mods())
        require(utf8::valid(m.name) && utf8::valid(m.version));
    for (const bus::ExportView& e : listing.exports())
        require(utf8::valid(e.owner) && utf8::valid(e.name) && utf8::valid(e.value) &&
                e.owner_slot < bus::slot_count);
    (void)bus::speech_host_slot(listing);
    (void)bus::pad_host_menu(listing);
    mod.move_menu_export_first();

    // Events since the cursor: let the input's head stand for some written after attaching.
    std::memcpy(&block->header.event_head, data, size < 8 ? size : 8);
    Vec<bus::ReceivedEvent> events;
    mod.read_events(events);
    require(events.size() <= bus::event_count);
    for (const bus::ReceivedEvent& e : events)
        require(utf8::valid(e.name()) && utf8::valid(e.sender()) &&
                e.payload_size() <= bus::payload_width);
    mod.detach();
    return 0;
}
