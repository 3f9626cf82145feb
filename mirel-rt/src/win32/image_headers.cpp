#include "win32/image_headers.h"

#include "sys/fatal.h"

namespace mirel::win32::pe {
namespace {

// Unaligned-safe: the headers are read wherever the offset puts them.
template <typename T>
T load(u64 address) {
    T value;
    __builtin_memcpy(&value, reinterpret_cast<const void*>(address), sizeof(value));
    return value;
}

} // namespace

Optional<ImageHeaders> read_image_headers(u64 base) {
    if (load<u16>(base) != dos_magic) return {};
    u32 nt = load<u32>(base + dos_new_header);
    // Beyond this the headers would reach past the first page, the only part read before
    // they are believed.
    if (nt > max_new_header_offset) return {};
    if (load<u32>(base + nt) != signature) return {};
    ImageHeaders headers;
    headers.nt = nt;
    u64 optional = base + headers.optional();
    if (load<u16>(optional) != pe32_plus_magic) return {};
    headers.section_count = load<u16>(base + nt + file_section_count);
    headers.optional_size = load<u16>(base + nt + file_optional_size);
    headers.image_size = load<u32>(optional + optional_size_of_image);
    headers.directory_count = load<u32>(optional + optional_directory_count);
    return headers;
}

Optional<Directory> directory(u64 base, const ImageHeaders& headers, u32 slot) {
    MIREL_CHECK(slot < directory_slots, "no such directory slot");
    if (headers.directory_count <= slot) return {};
    u64 at = base + headers.optional() + optional_directories + u64(slot) * directory_entry_size;
    return Directory{load<u32>(at), load<u32>(at + 4)};
}

} // namespace mirel::win32::pe
