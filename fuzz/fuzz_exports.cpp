// Export lookup over an image of any shape, forwarders followed through a process whose
// loaded modules are that same image: the lookup must read nothing outside the image and
// return either nothing or an address inside it.
#include "fuzz_host.h"
#include "win32/image_headers.h"
#include "win32/loaded_modules.h"
#include "win32/peb.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

// The image is mapped as large as its headers say, and never smaller than the headers the
// lookup reads before it knows that size (a loader maps at least those).
constexpr usize largest_image = 1 << 20;
// The lookup's own limit.
constexpr u32 largest_header_offset = win32::pe::max_new_header_offset;
constexpr usize header_reach = 24 + 120; // to the end of the export directory entry

u32 read32(const uint8_t* data, size_t size, usize at) {
    u32 value = 0;
    for (usize i = 0; i < 4; ++i)
        if (at + i < size) value |= u32(data[at + i]) << (8 * i);
    return value;
}

// A loader list of two entries, both naming the image, so forwarders can lead back into it.
struct Process {
    alignas(8) uint8_t block[0x20] = {};
    alignas(8) uint8_t loader[0x30] = {};
    alignas(8) uint8_t entries[2][0x70] = {};
    char16_t names[2][16] = {u"fuzz.dll", u"KERNEL32.DLL"};

    static void put64(uint8_t* at, u64 value) { std::memcpy(at, &value, 8); }
    static u64 address(const void* p) { return reinterpret_cast<u64>(p); }

    explicit Process(const void* image) {
        put64(block + 0x18, address(loader));
        uint8_t* head = loader + 0x20;
        uint8_t* links[2] = {entries[0] + 0x10, entries[1] + 0x10};
        put64(head, address(links[0]));
        put64(links[0], address(links[1]));
        put64(links[1], address(head));
        for (usize i = 0; i < 2; ++i) {
            put64(entries[i] + 0x30, address(image));
            u16 bytes = u16(std::char_traits<char16_t>::length(names[i]) * 2);
            std::memcpy(entries[i] + 0x58, &bytes, 2);
            std::memcpy(entries[i] + 0x5A, &bytes, 2);
            put64(entries[i] + 0x60, address(names[i]));
        }
        win32::set_process_environment_block(block);
    }
    ~Process() { win32::set_process_environment_block(nullptr); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    // The first byte is how long the wanted name is; the name follows, then the image.
    if (size < 1) return 0;
    usize name_length = data[0] % 33;
    if (size < 1 + name_length) return 0;
    Str wanted(reinterpret_cast<const char*>(data + 1), name_length);
    const uint8_t* bytes = data + 1 + name_length;
    size_t count = size - 1 - name_length;

    u32 header = read32(bytes, count, 0x3C);
    u32 claimed = header <= largest_header_offset ? read32(bytes, count, header + 24 + 56) : 0;
    if (claimed > largest_image) return 0;
    usize mapped = claimed;
    if (mapped < 0x40) mapped = 0x40;
    if (header <= largest_header_offset && mapped < header + header_reach)
        mapped = header + header_reach;

    uint8_t* image = static_cast<uint8_t*>(std::calloc(mapped, 1));
    std::memcpy(image, bytes, count < mapped ? count : mapped);
    Process process(image);

    for (Str name : {wanted, Str("GetProcAddress"), Str("a")}) {
        void* found = win32::find_export(image, name);
        // The export table's own bound: an address below the size the headers give.
        if (found) require(found >= image && static_cast<uint8_t*>(found) < image + claimed);
    }
    // Through the module list the same image gives the same answer.
    void* through_list = win32::find_module_function("FUZZ.dll", wanted);
    require(through_list == win32::find_export(image, wanted));

    std::free(image);
    return 0;
}
