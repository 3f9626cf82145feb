#include "win32/image_headers.h"

#include "sys/fatal.h"
#include "sys/load.h"

namespace mirel::win32::pe {

Optional<ImageHeaders> read_image_headers(u64 base) {
    if (load_at<u16>(base) != dos_magic) return {};
    u32 nt = load_at<u32>(base + dos_new_header);
    // Beyond this the headers would reach past the first page, the only part read before
    // they are believed.
    if (nt > max_new_header_offset) return {};
    if (load_at<u32>(base + nt) != signature) return {};
    ImageHeaders headers;
    headers.nt = nt;
    u64 optional = base + headers.optional();
    if (load_at<u16>(optional) != pe32_plus_magic) return {};
    headers.section_count = load_at<u16>(base + nt + file_section_count);
    headers.optional_size = load_at<u16>(base + nt + file_optional_size);
    headers.image_size = load_at<u32>(optional + optional_size_of_image);
    headers.directory_count = load_at<u32>(optional + optional_directory_count);
    return headers;
}

Optional<Directory> directory(u64 base, const ImageHeaders& headers, u32 slot) {
    MIREL_CHECK(slot < directory_slots, "no such directory slot");
    if (headers.directory_count <= slot) return {};
    u64 at = base + headers.optional() + optional_directories + u64(slot) * directory_entry_size;
    return Directory{load_at<u32>(at), load_at<u32>(at + 4)};
}

} // namespace mirel::win32::pe
