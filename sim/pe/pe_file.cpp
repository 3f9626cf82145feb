/*
 * Loads a PE32+ file as raw bytes, without mapping it, and answers questions about its layout. The
 * constructor checks the signatures in turn and caches header fields, directories and sections; a
 * failed check fills the error text and stops the parse. The table readers then turn RVAs into
 * file offsets and fetch numbers through bounds-checked helpers that give 0 past the end.
 */
#include "pe/pe_file.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace sim::pe {

// A file that can't be opened gives an empty vector, which Image then reports as a missing MZ
// header.
std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t Image::u32_at(std::uint32_t offset) const {
    // The sum is taken in 64 bits: offset 0xFFFFFFFE plus 4 would wrap to 2 in 32 bits and pass
    // the check.
    if (std::uint64_t(offset) + 4 > bytes_.size()) return 0;
    std::uint32_t v;
    std::memcpy(&v, bytes_.data() + offset, 4);
    return v;
}

std::uint16_t Image::u16_at(std::uint32_t offset) const {
    if (std::uint64_t(offset) + 2 > bytes_.size()) return 0;
    std::uint16_t v;
    std::memcpy(&v, bytes_.data() + offset, 2);
    return v;
}

Image::Image(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
    // 0x40 bytes is the whole DOS header, whose last field, at 0x3C, holds the offset of the PE
    // signature.
    if (bytes_.size() < 0x40 || bytes_[0] != 'M' || bytes_[1] != 'Z') {
        error_ = "no MZ header";
        return;
    }
    std::uint32_t pe = u32_at(0x3C);
    if (u32_at(pe) != 0x00004550) {
        error_ = "no PE signature";
        return;
    }
    std::uint16_t section_count = u16_at(pe + 6);
    std::uint16_t optional_size = u16_at(pe + 20);
    // The optional header follows the 4-byte signature and the 20-byte file header.
    std::uint32_t opt = pe + 24;
    if (u16_at(opt) != 0x20B) {
        error_ = "not a PE32+ image";
        return;
    }
    entry_point_ = u32_at(opt + 16);
    std::memcpy(&image_base_, bytes_.data() + opt + 24, 8);
    size_of_image_ = u32_at(opt + 56);
    size_of_headers_ = u32_at(opt + 60);
    dll_characteristics_ = u16_at(opt + 70);
    std::uint32_t dir_count = u32_at(opt + 108);
    for (std::uint32_t i = 0; i < dir_count && i < 16; ++i)
        directories_.push_back({u32_at(opt + 112 + i * 8), u32_at(opt + 116 + i * 8)});
    // The section table starts after the optional header's declared size, not after a fixed one.
    // Sections read before a cut-short entry stay in the list, so check ok() first.
    std::uint32_t sec = opt + optional_size;
    for (std::uint16_t i = 0; i < section_count; ++i, sec += 40) {
        if (std::uint64_t(sec) + 40 > bytes_.size()) {
            error_ = "section table cut short";
            return;
        }
        Section s;
        const char* name = reinterpret_cast<const char*>(bytes_.data() + sec);
        // A name of exactly 8 characters has no terminator in the file.
        s.name.assign(name, strnlen(name, 8));
        s.virtual_size = u32_at(sec + 8);
        s.virtual_address = u32_at(sec + 12);
        s.raw_size = u32_at(sec + 16);
        s.raw_offset = u32_at(sec + 20);
        s.characteristics = u32_at(sec + 36);
        sections_.push_back(s);
    }
}

DataDirectory Image::directory(std::size_t index) const {
    return index < directories_.size() ? directories_[index] : DataDirectory{};
}

// Headers have the same offset in file and memory. With a section at RVA 0x2000, raw offset 0x600
// and raw size 0x200, RVA 0x2010 gives 0x610, while 0x2200 gives nothing even if the section is
// larger in memory: its zero-filled tail has no file bytes.
std::optional<std::uint32_t> Image::file_offset(std::uint32_t rva) const {
    if (rva < size_of_headers_) return rva;
    for (const Section& s : sections_)
        if (rva >= s.virtual_address && rva < s.virtual_address + s.raw_size)
            return s.raw_offset + (rva - s.virtual_address);
    return std::nullopt;
}

std::vector<std::uint8_t> Image::read(std::uint32_t rva, std::uint32_t count) const {
    std::vector<std::uint8_t> out;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Translated byte by byte, so a read may run from one section into the next even where
        // their raw data isn't adjacent.
        auto off = file_offset(rva + i);
        if (!off || *off >= bytes_.size()) break;
        out.push_back(bytes_[*off]);
    }
    return out;
}

std::string Image::cstring_at_rva(std::uint32_t rva) const {
    std::string s;
    for (auto off = file_offset(rva); off && *off < bytes_.size() && bytes_[*off]; ++*off)
        s.push_back(char(bytes_[*off]));
    return s;
}

// Names and ordinals are parallel arrays, and the ordinal found beside a name is a plain index
// into the functions: 3 reads the entry 12 bytes in. Functions exported without a name are not
// listed.
std::vector<Export> Image::exports() const {
    std::vector<Export> out;
    DataDirectory dir = directory(0);
    if (!dir.rva) return out;
    auto base = file_offset(dir.rva);
    if (!base) return out;
    std::uint32_t name_count = u32_at(*base + 24);
    std::uint32_t functions = u32_at(*base + 28);
    std::uint32_t names = u32_at(*base + 32);
    std::uint32_t ordinals = u32_at(*base + 36);
    for (std::uint32_t i = 0; i < name_count; ++i) {
        auto name_off = file_offset(names + i * 4);
        auto ord_off = file_offset(ordinals + i * 2);
        if (!name_off || !ord_off) break;
        std::uint16_t ordinal = u16_at(*ord_off);
        auto fn_off = file_offset(functions + ordinal * 4u);
        if (!fn_off) break;
        out.push_back({cstring_at_rva(u32_at(*name_off)), u32_at(*fn_off)});
    }
    return out;
}

std::vector<std::string> Image::imported_dlls() const {
    std::vector<std::string> out;
    DataDirectory dir = directory(1);
    if (!dir.rva || !dir.size) return out;
    for (std::uint32_t at = dir.rva;; at += 20) {
        auto off = file_offset(at);
        if (!off) break;
        std::uint32_t name_rva = u32_at(*off + 12);
        // The table has no count; a descriptor with these three fields zero ends it.
        if (!name_rva && !u32_at(*off) && !u32_at(*off + 16)) break;
        out.push_back(cstring_at_rva(name_rva));
    }
    return out;
}

std::vector<Relocation> Image::relocations() const {
    std::vector<Relocation> out;
    DataDirectory dir = directory(5);
    auto off = file_offset(dir.rva);
    if (!dir.rva || !off) return out;
    std::uint32_t end = *off + dir.size;
    for (std::uint32_t block = *off; block + 8 <= end;) {
        std::uint32_t page = u32_at(block);
        std::uint32_t size = u32_at(block + 4);
        // A block's size includes its 8-byte header, so a smaller value is malformed, and a size
        // of 0 would keep the loop on the same block forever.
        if (size < 8) break;
        for (std::uint32_t e = block + 8; e + 2 <= block + size; e += 2) {
            std::uint16_t entry = u16_at(e);
            // The top 4 bits are the type and the low 12 the offset in the page: 0xA123 on page
            // 0x3000 gives RVA 0x3123, type 10. Type 0 is padding and is dropped.
            if (entry >> 12) out.push_back({page + (entry & 0xFFF), std::uint16_t(entry >> 12)});
        }
        block += size;
    }
    return out;
}

} // namespace sim::pe
