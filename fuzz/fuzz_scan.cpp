// The code scan over a game image whose headers, function table and code are all fuzzed:
// choosing the layout and building the native table must read nothing outside the image
// and find handlers only inside its code.
#include "engine/native_table.h"
#include "fuzz_host.h"
#include "game/found_natives.h"
#include "win32/image_headers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

// The image is mapped as large as its headers say, and never smaller than the first page,
// where the headers are read before anything says how large the image is.
constexpr usize largest_image = 1 << 20;
constexpr usize header_page = win32::pe::header_page;

u32 read32(const uint8_t* data, size_t size, usize at) {
    u32 value = 0;
    for (usize i = 0; i < 4; ++i)
        if (at + i < size) value |= u32(data[at + i]) << (8 * i);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        fuzzing::install_host();
        // Another build than the measured one: its fixed layout would be read in an image
        // far larger than any here.
        sim::Host::set_build_stamp(fuzzing::link_bytes(), measured_build_stamp ^ 1);
        MIREL_GAME_TABLE = 0;
        return true;
    }();
    (void)ready;

    u32 header = read32(data, size, 0x3C);
    u32 claimed =
        header <= win32::pe::max_new_header_offset ? read32(data, size, header + 24 + 56) : 0;
    if (claimed > largest_image) return 0;
    usize mapped = claimed > header_page ? claimed : header_page;
    uint8_t* image = static_cast<uint8_t*>(std::calloc(mapped, 1));
    std::memcpy(image, data, size < mapped ? size : mapped);
    u64 base = reinterpret_cast<u64>(image);
    sim::Host::set_game_base(fuzzing::link_bytes(), base);

    engine::ScanLayout layout = engine::choose_scan_layout();
    require(layout.source == engine::ScanLayout::Source::image_headers ||
            layout.source == engine::ScanLayout::Source::none);
    if (layout.source == engine::ScanLayout::Source::image_headers) {
        require(layout.image_size == claimed && layout.image_size >= header_page);
        require(layout.code_start < layout.code_end && layout.code_start < layout.image_size);
        require(u64(layout.function_table) + 12 * u64(layout.function_count) <= claimed);
    }

    sim::game::FoundNatives table = sim::game::find_natives();
    for (const NativeEntry& entry : table.entries) {
        if (!entry.found) continue;
        require(layout.source == engine::ScanLayout::Source::image_headers);
        u64 start = entry.address - base;
        require(entry.address >= base && start >= layout.code_start && start < layout.code_end);
        require(start < claimed);
    }

    sim::Host::set_game_base(fuzzing::link_bytes(), 0);
    std::free(image);
    return 0;
}
