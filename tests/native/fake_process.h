// A process's loaded modules built in memory: small 64-bit images with export directories
// and the loader's in-memory-order list that the module list walk reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {

class FakeImage {
  public:
    // An export is a function of the image unless it has forwarder text ("module.function").
    struct Export {
        std::string name;
        std::string forwarder;
    };
    explicit FakeImage(std::vector<Export> exports);
    ~FakeImage();
    FakeImage(const FakeImage&) = delete;
    FakeImage& operator=(const FakeImage&) = delete;

    const void* base() const { return bytes_; }
    // Where the lookup must find a function export of this image.
    void* function(const std::string& name) const;
    // Makes the export callable: its code jumps to `target`.
    void set_jump(const std::string& name, const void* target);

    void put16(std::size_t at, std::uint16_t value);
    void put32(std::size_t at, std::uint32_t value);

    // Header fields tests break on purpose.
    static constexpr std::size_t nt_header = 0x80;
    static constexpr std::size_t optional_magic = nt_header + 24;
    static constexpr std::size_t export_entry = nt_header + 24 + 112;

  private:
    std::uint8_t* bytes_ = nullptr; // executable, so exports can be called
    std::size_t size_ = 0;
    std::vector<std::string> names_;
    std::vector<std::uint32_t> function_rvas_;
};

class FakeProcess {
  public:
    FakeProcess();
    ~FakeProcess(); // the walk finds nothing afterwards
    FakeProcess(const FakeProcess&) = delete;
    FakeProcess& operator=(const FakeProcess&) = delete;

    void add(const std::string& base_name, const void* base);
    void add_wide(const std::u16string& base_name, const void* base);
    // The last entry points back to the first instead of to the list head.
    void close_loop_without_head();

  private:
    struct Entry;
    void relink();

    std::vector<std::unique_ptr<Entry>> entries_;
    alignas(8) std::uint8_t block_[0x20] = {};
    alignas(8) std::uint8_t loader_[0x30] = {};
};

} // namespace mirel::testing
