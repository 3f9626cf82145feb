#include "fake_process.h"

#include "win32/peb.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace mirel::testing {
namespace {

constexpr std::size_t code_area = 0x200;
constexpr std::size_t export_directory = 0x1000;

void put64(std::uint8_t* at, std::uint64_t value) {
    std::memcpy(at, &value, 8);
}
std::uint64_t address_of(const void* p) {
    return reinterpret_cast<std::uint64_t>(p);
}

} // namespace

FakeImage::FakeImage(std::vector<Export> exports) {
    const std::size_t n = exports.size();
    if (code_area + 16 * n > export_directory) std::abort(); // code would run into the exports
    // Directory: header, function addresses, name addresses, ordinals, then the texts.
    std::size_t functions = export_directory + 40;
    std::size_t names = functions + 4 * n;
    std::size_t ordinals = names + 4 * n;
    std::size_t texts = ordinals + 2 * n;
    std::size_t end = texts;
    for (const Export& e : exports) end += e.name.size() + 1 + e.forwarder.size() + 1;
    std::size_t image_size = (end + 0xFFF) & ~std::size_t{0xFFF};
    void* mapped = ::mmap(nullptr, image_size, PROT_READ | PROT_WRITE | PROT_EXEC,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) std::abort();
    bytes_ = static_cast<std::uint8_t*>(mapped);
    size_ = image_size;

    bytes_[0] = 'M';
    bytes_[1] = 'Z';
    put32(0x3C, nt_header);
    std::memcpy(&bytes_[nt_header], "PE\0\0", 4);
    put16(nt_header + 4, 0x8664);
    put16(nt_header + 4 + 16, 240); // size of the optional header
    put16(optional_magic, 0x20B);
    put32(optional_magic + 56, std::uint32_t(image_size));
    put32(optional_magic + 108, 16);
    put32(export_entry, export_directory);
    put32(export_entry + 4, std::uint32_t(end - export_directory));

    std::size_t dir = export_directory;
    put32(dir + 0x14, std::uint32_t(n));
    put32(dir + 0x18, std::uint32_t(n));
    put32(dir + 0x1C, std::uint32_t(functions));
    put32(dir + 0x20, std::uint32_t(names));
    put32(dir + 0x24, std::uint32_t(ordinals));

    // Functions in the reverse order of their names, so only the ordinal table links them.
    std::size_t text = texts;
    function_rvas_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const Export& e = exports[i];
        std::size_t ordinal = n - 1 - i;
        put32(names + 4 * i, std::uint32_t(text));
        std::memcpy(&bytes_[text], e.name.c_str(), e.name.size() + 1);
        text += e.name.size() + 1;
        put16(ordinals + 2 * i, std::uint16_t(ordinal));
        std::uint32_t rva;
        if (e.forwarder.empty()) {
            rva = std::uint32_t(code_area + 16 * i);
        } else {
            rva = std::uint32_t(text);
            std::memcpy(&bytes_[text], e.forwarder.c_str(), e.forwarder.size() + 1);
            text += e.forwarder.size() + 1;
        }
        put32(functions + 4 * ordinal, rva);
        function_rvas_[i] = rva;
        names_.push_back(e.name);
    }
}

FakeImage::~FakeImage() {
    ::munmap(bytes_, size_);
}

void* FakeImage::function(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return bytes_ + function_rvas_[i];
    return nullptr;
}

void FakeImage::set_jump(const std::string& name, const void* target) {
    auto* code = static_cast<std::uint8_t*>(function(name));
    if (!code) std::abort();
    code[0] = 0x48; // movabs rax, target
    code[1] = 0xB8;
    put64(code + 2, address_of(target));
    code[10] = 0xFF; // jmp rax
    code[11] = 0xE0;
}

void FakeImage::put16(std::size_t at, std::uint16_t value) {
    std::memcpy(&bytes_[at], &value, 2);
}
void FakeImage::put32(std::size_t at, std::uint32_t value) {
    std::memcpy(&bytes_[at], &value, 4);
}

// One loader entry: in-memory-order links at 0x10, image base at 0x30, base name at 0x58.
struct FakeProcess::Entry {
    alignas(8) std::uint8_t raw[0x70] = {};
    std::u16string name;
};

FakeProcess::FakeProcess() {
    put64(block_ + 0x18, address_of(loader_));
    relink();
    win32::set_process_environment_block(block_);
}

FakeProcess::~FakeProcess() {
    win32::set_process_environment_block(nullptr);
}

void FakeProcess::add(const std::string& base_name, const void* base) {
    add_wide(std::u16string(base_name.begin(), base_name.end()), base);
}

void FakeProcess::add_wide(const std::u16string& base_name, const void* base) {
    auto entry = std::make_unique<Entry>();
    entry->name = base_name;
    put64(entry->raw + 0x30, address_of(base));
    std::uint16_t bytes = std::uint16_t(entry->name.size() * 2);
    std::memcpy(entry->raw + 0x58, &bytes, 2);
    std::memcpy(entry->raw + 0x5A, &bytes, 2);
    put64(entry->raw + 0x60, address_of(entry->name.data()));
    entries_.push_back(std::move(entry));
    relink();
}

// Appends the newest entry before the head, as the loader does.
void FakeProcess::relink() {
    std::uint8_t* head = loader_ + 0x20;
    std::uint8_t* last = head;
    if (!entries_.empty()) {
        std::uint8_t* links = entries_.back()->raw + 0x10;
        std::memcpy(&last, head + 8, 8);
        put64(last, address_of(links)); // forward link of the previous last
        put64(links, address_of(head));
        put64(links + 8, address_of(last));
        last = links;
    }
    put64(last, address_of(head));
    put64(head + 8, address_of(last));
}

void FakeProcess::close_loop_without_head() {
    if (entries_.empty()) return;
    put64(entries_.back()->raw + 0x10, address_of(entries_.front()->raw + 0x10));
}

} // namespace mirel::testing
