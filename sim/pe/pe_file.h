// A reader of PE32+ image files: headers, sections, exports, imports, relocations. Used by
// the hand-mapping loader and by the test of the built DLL's shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::pe {

struct Section {
    std::string name;
    std::uint32_t virtual_address = 0;
    std::uint32_t virtual_size = 0;
    std::uint32_t raw_offset = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t characteristics = 0;
};

struct DataDirectory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

struct Export {
    std::string name;
    std::uint32_t rva = 0;
};

struct Relocation {
    std::uint32_t rva = 0;
    std::uint16_t type = 0; // 10 = DIR64
};

class Image {
  public:
    // Parses `bytes`; on failure `error()` says why.
    explicit Image(std::vector<std::uint8_t> bytes);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    std::uint64_t image_base() const { return image_base_; }
    std::uint32_t size_of_image() const { return size_of_image_; }
    std::uint32_t size_of_headers() const { return size_of_headers_; }
    std::uint32_t entry_point() const { return entry_point_; }
    std::uint16_t dll_characteristics() const { return dll_characteristics_; }
    const std::vector<Section>& sections() const { return sections_; }
    const std::vector<DataDirectory>& directories() const { return directories_; }
    DataDirectory directory(std::size_t index) const;
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    std::vector<Export> exports() const;
    std::vector<std::string> imported_dlls() const;
    std::vector<Relocation> relocations() const;

    // File offset of an RVA, when it lies in a section's raw data (or the headers).
    std::optional<std::uint32_t> file_offset(std::uint32_t rva) const;
    // Reads bytes at an RVA from the file; fewer when the RVA runs out of raw data.
    std::vector<std::uint8_t> read(std::uint32_t rva, std::uint32_t count) const;

  private:
    std::uint32_t u32_at(std::uint32_t offset) const;
    std::uint16_t u16_at(std::uint32_t offset) const;
    std::string cstring_at_rva(std::uint32_t rva) const;

    std::vector<std::uint8_t> bytes_;
    std::string error_;
    std::uint64_t image_base_ = 0;
    std::uint32_t size_of_image_ = 0;
    std::uint32_t size_of_headers_ = 0;
    std::uint32_t entry_point_ = 0;
    std::uint16_t dll_characteristics_ = 0;
    std::vector<Section> sections_;
    std::vector<DataDirectory> directories_;
};

std::vector<std::uint8_t> read_file_bytes(const std::string& path);

} // namespace sim::pe
