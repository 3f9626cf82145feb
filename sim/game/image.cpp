#include "game/image.h"

#include "game/event_functions.h"
#include "game/language_functions.h"
#include "game/memory.h"
#include "game/movie_exports.h"
#include "game/speech_functions.h"
#include "game/world_functions.h"
#include "host/host.h"
#include "win32/image_headers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim::game {
namespace {

namespace pe = mirel::win32::pe;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "sim: game image: %s\n", what);
    std::abort();
}

void append(std::vector<unsigned char>& out, std::initializer_list<unsigned char> bytes) {
    out.insert(out.end(), bytes);
}

void append64(std::vector<unsigned char>& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint32_t round16(std::uint32_t v) {
    return (v + 15) & ~15u;
}

// A small deterministic generator: the benchmark image is the same on every run.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::uint32_t below(std::uint32_t n) { return std::uint32_t(next() % n); }
};

using pe::header_page;
std::uint32_t thunk_size(const FixedFunction& f) {
    return std::uint32_t(16 + f.prologue.size() + f.undo.size());
}
constexpr std::uint32_t block_size = 50;
// Functions end at least this far before their section does, so that the scan may read them.
constexpr std::uint32_t tail_margin = 128;
constexpr std::size_t min_function = 80;

} // namespace

GameImage::GameImage(const ImageOptions& options) : options_(options) {
    region_ = static_cast<unsigned char*>(reserve_image_memory(layout::image_size));
    set_current_model(&model_);
    if (options.headers) write_headers();
    for (const FixedFunction& f : fixed_functions()) {
        write_thunk(f.relative, f.target, f.prologue, f.undo);
        add_function_entry(f.relative);
    }
    init_pools();
    write_folder_imports();
    ui_object_ = base() + place_data(0x100);
    // The game reads its controls object up to +0x3820 before it disables anything.
    model_.player_controls = base() + place_data(0x4000);
    set_ui(true);
    if (options.movie_store) add_movie_store();
    if (options.natives)
        for (int i = 0; i < native_count; ++i) add_native(i);
    for (std::uint32_t i = 0; i < options.fillers; ++i) add_filler(Filler(i % 3));
    if (options.world_exports) write_world_exports();
    if (options.event_exports) write_event_exports();
    if (options.language_exports) write_language_exports();
    if (options.speech_exports) write_speech_exports();
    if (options.game_input_import) write_import_directory();
}

// Each world function is a jump thunk in the code section to the stand-in's function,
// offered under its name in the export directory.
void GameImage::write_world_exports() {
    for (const WorldExport& e : world_exports()) {
        if (std::find(options_.world_exports_left_out.begin(),
                      options_.world_exports_left_out.end(),
                      e.name) != options_.world_exports_left_out.end())
            continue;
        std::uint32_t thunk = place(16);
        write_thunk(thunk, e.target);
        add_export(e.name, thunk);
    }
}

void GameImage::write_event_exports() {
    for (const WorldExport& e : event_exports()) {
        const auto& out = options_.event_exports_left_out;
        if (std::find(out.begin(), out.end(), e.name) != out.end()) continue;
        std::uint32_t thunk = place(16);
        write_thunk(thunk, e.target);
        add_export(e.name, thunk);
    }
}

void GameImage::write_language_exports() {
    for (const WorldExport& e : language_exports()) {
        std::uint32_t thunk = place(16);
        write_thunk(thunk, e.target);
        add_export(e.name, thunk);
    }
}

void GameImage::write_speech_exports() {
    for (const WorldExport& e : speech_exports()) {
        const auto& out = options_.speech_exports_left_out;
        if (std::find(out.begin(), out.end(), e.name) != out.end()) continue;
        std::uint32_t thunk = place(16);
        write_thunk(thunk, e.target);
        add_export(e.name, thunk);
    }
}

// The measured build imports its folder functions at these slots (GetFileAttributesW,
// CreateDirectoryW, DeleteFileW, MoveFileExW); the stand-in's own implementations stand
// behind them, so a mod's log folder and store work against this image as against the game.
void GameImage::write_folder_imports() {
    for (int i = 0; i < 4; ++i) {
        std::uint64_t function = reinterpret_cast<std::uint64_t>(platform_folder_function(i));
        std::memcpy(at(layout::folder_import_slots[i]), &function, 8);
    }
    // Only where the host has them: without them every mod runs alone.
    for (int i = 0; i < 3; ++i) {
        std::uint64_t function = reinterpret_cast<std::uint64_t>(platform_memory_function(i));
        std::memcpy(at(layout::memory_import_slots[i]), &function, 8);
    }
}

// The movie store's globals and objects in the data area, its functions behind thunks in the
// code, and an export for each, as a build that names them would have.
void GameImage::add_movie_store() {
    MovieStore::Places places;
    auto global = [&](const char* name) {
        std::uint32_t at = place_data(8);
        add_export(name, at);
        return reinterpret_cast<std::uint64_t*>(this->at(at));
    };
    places.store_global = global("mirel_movie_store");
    places.manager_global = global("mirel_movie_manager");
    places.view_global = global("mirel_movie_view");
    places.loader_global = global("mirel_movie_loader");
    std::uint32_t class_table = place_data(0x100);
    add_export("mirel_movie_store_class", class_table);
    places.class_table = base() + class_table;
    places.store_object = base() + place_data(0x40);
    places.manager = base() + place_data(0x40);
    places.view = base() + place_data(0x40);
    places.loader = base() + place_data(0x40);
    for (const MovieExportFunction& f : movie_export_functions()) {
        std::uint32_t at = place(16);
        write_thunk(at, f.target);
        add_export(f.name, at);
    }
    model_.movie_store.place(places);
}

void GameImage::add_export(const std::string& name, std::uint32_t relative) {
    exports_[name] = relative;
    write_export_directory();
}

void GameImage::remove_export(const std::string& name) {
    exports_.erase(name);
    write_export_directory();
}

std::uint32_t GameImage::export_of(const std::string& name) const {
    auto it = exports_.find(name);
    return it == exports_.end() ? 0 : it->second;
}

// Directory, address table, name table, ordinal table, then the names; names sorted, as the
// format asks.
void GameImage::write_export_directory() {
    const std::uint32_t count = std::uint32_t(exports_.size());
    std::uint32_t names_size = 0;
    for (const auto& [name, relative] : exports_) names_size += std::uint32_t(name.size() + 1);
    const std::uint32_t size = 40 + count * (4 + 4 + 2) + names_size;
    if (size > export_directory_room_) {
        // Room for later additions, so that the directory rarely moves.
        export_directory_room_ = size + 0x400;
        export_directory_ = place_data(export_directory_room_);
    }
    export_directory_size_ = size;
    unsigned char* d = at(export_directory_);
    std::memset(d, 0, size);
    auto put32 = [&](std::uint32_t offset, std::uint32_t value) {
        std::memcpy(d + offset, &value, 4);
    };
    const std::uint32_t functions = 40, names = functions + 4 * count, ordinals = names + 4 * count,
                        strings = ordinals + 2 * count;
    put32(0x10, 1);
    put32(0x14, count);
    put32(0x18, count);
    put32(0x1C, export_directory_ + functions);
    put32(0x20, export_directory_ + names);
    put32(0x24, export_directory_ + ordinals);
    std::uint32_t i = 0, text = strings;
    for (const auto& [name, relative] : exports_) {
        put32(functions + 4 * i, relative);
        put32(names + 4 * i, export_directory_ + text);
        std::uint16_t ordinal = std::uint16_t(i);
        std::memcpy(d + ordinals + 2 * i, &ordinal, 2);
        std::memcpy(d + text, name.c_str(), name.size() + 1);
        text += std::uint32_t(name.size() + 1);
        ++i;
    }
    if (!options_.headers) return;
    const std::uint64_t entry = directory_entry(pe::export_directory);
    if (entry + pe::directory_entry_size > header_page) return;
    std::memcpy(region_ + entry + pe::directory_entry_address, &export_directory_, 4);
    std::memcpy(region_ + entry + pe::directory_entry_length, &export_directory_size_, 4);
}

// Two modules' descriptors and the terminating one, each module's lookup table and bound
// slots (one function and the end), then the names.
void GameImage::write_import_directory() {
    constexpr std::uint32_t descriptors = 0, lookups = 64, slots = 96, by_name = 128, names = 144,
                            size = 176;
    const std::uint32_t start = place_data(size);
    unsigned char* d = at(start);
    auto put32 = [&](std::uint32_t offset, std::uint32_t value) {
        std::memcpy(d + offset, &value, 4);
    };
    auto put64 = [&](std::uint32_t offset, std::uint64_t value) {
        std::memcpy(d + offset, &value, 8);
    };
    // kernel32.dll: Sleep by name (hint 0, then the name).
    put32(descriptors + 0, start + lookups);
    put32(descriptors + 12, start + names);
    put32(descriptors + 16, start + slots);
    put64(lookups, start + by_name);
    std::memcpy(d + by_name + 2, "Sleep", 6);
    std::memcpy(d + names, "kernel32.dll", 13);
    // gameinput.dll: ordinal 1.
    put32(descriptors + 20 + 0, start + lookups + 16);
    put32(descriptors + 20 + 12, start + names + 16);
    put32(descriptors + 20 + 16, start + slots + 16);
    put64(lookups + 16, (std::uint64_t(1) << 63) | 1);
    std::memcpy(d + names + 16, "gameinput.dll", 14);
    import_directory_ = start;
    import_directory_size_ = 60;
    game_input_slot_ = start + slots + 16;
    if (!options_.headers) return;
    const std::uint64_t entry = directory_entry(pe::import_directory);
    if (entry + pe::directory_entry_size > header_page) return;
    std::memcpy(region_ + entry + pe::directory_entry_address, &import_directory_, 4);
    std::memcpy(region_ + entry + pe::directory_entry_length, &import_directory_size_, 4);
}

void GameImage::bind_game_input(const void* create) {
    if (!game_input_slot_) fail("no gameinput.dll import to bind");
    std::uint64_t address = reinterpret_cast<std::uint64_t>(create);
    std::memcpy(at(game_input_slot_), &address, 8);
}

GameImage::~GameImage() {
    if (current_model() == &model_) set_current_model(nullptr);
    release_image_memory(region_, layout::image_size);
}

void GameImage::put(std::uint32_t at, const std::vector<unsigned char>& bytes) {
    if (std::uint64_t(at) + bytes.size() > layout::image_size) fail("write beyond the image");
    std::memcpy(region_ + at, bytes.data(), bytes.size());
}

void GameImage::write_thunk(std::uint32_t at, const void* target,
                            const std::vector<unsigned char>& prologue,
                            const std::vector<unsigned char>& undo) {
    // movabs rax, target; jmp rax
    std::vector<unsigned char> code = prologue;
    code.insert(code.end(), undo.begin(), undo.end());
    append(code, {0x48, 0xB8});
    append64(code, reinterpret_cast<std::uint64_t>(target));
    append(code, {0xFF, 0xE0});
    put(at, code);
}

std::uint32_t GameImage::place(std::uint32_t size, bool mirel) {
    std::uint32_t& cursor = mirel ? mirel_cursor_ : text_cursor_;
    std::uint32_t end = mirel ? layout::mirel_end : layout::text_end;
    for (;;) {
        std::uint32_t at = round16(cursor);
        bool clash = false;
        if (!mirel)
            for (const FixedFunction& f : fixed_functions())
                if (std::uint32_t end = f.relative + thunk_size(f);
                    at < end && f.relative < at + size) {
                    cursor = end;
                    clash = true;
                    break;
                }
        if (clash) continue;
        if (std::uint64_t(at) + size + tail_margin > end) fail("out of code space");
        cursor = at + std::max(size, spacing_);
        return at;
    }
}

std::uint32_t GameImage::place_data(std::uint32_t size) {
    std::uint32_t at = round16(spare_cursor_);
    if (at < layout::input_end && std::uint64_t(at) + size > layout::input_start)
        at = layout::input_end;
    if (std::uint64_t(at) + size > layout::spare_end) fail("out of data space");
    spare_cursor_ = at + size;
    return at;
}

void GameImage::add_function_entry(std::uint32_t start) {
    if (function_count_ >= layout::function_capacity) fail("function table full");
    std::uint32_t entry[3] = {start, start + 16, 0};
    std::memcpy(at(layout::function_table + 12 * function_count_), entry, 12);
    ++function_count_;
    set_exception_size();
}

std::uint32_t GameImage::add_function_table(const std::vector<std::uint32_t>& starts) {
    std::uint32_t table = place_data(std::uint32_t(12 * starts.size()));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::uint32_t entry[3] = {starts[i], starts[i] + 16, 0};
        std::memcpy(at(table + std::uint32_t(12 * i)), entry, 12);
    }
    return table;
}

std::uint32_t GameImage::add_native(int index, const HandlerShape& shape) {
    const NativeInfo& n = natives().at(std::size_t(index));
    return add_handler(n.hash, n.dispatch, shape);
}

std::uint32_t GameImage::add_handler(std::uint64_t hash, Dispatcher dispatch,
                                     const HandlerShape& shape) {
    // Start: [lead] cmp dword [rcx+0x10], 0; [gap] js block; movabs rax, dispatch; jmp rax.
    std::vector<unsigned char> head(shape.lead, 0x90);
    append(head, {0x83, 0x79, 0x10, 0x00});
    if (shape.gap == 3)
        append(head, {0x0F, 0x1F, 0x00}); // a 3-byte nop keeps the compare's flags
    else
        head.insert(head.end(), shape.gap, 0x90);
    const std::uint32_t js_at = std::uint32_t(head.size());
    const std::uint32_t js_size = shape.long_jump ? 6 : 2;
    head.resize(head.size() + js_size);
    append(head, {0x48, 0xB8});
    append64(head, reinterpret_cast<std::uint64_t>(dispatch));
    append(head, {0xFF, 0xE0});

    // Block: [offset] movabs rax (or r10), hash; ret; padded for the scan's 50-byte read.
    std::vector<unsigned char> block(shape.load_offset, 0x90);
    if (shape.r10)
        append(block, {0x49, 0xBA});
    else
        append(block, {0x48, 0xB8});
    append64(block, hash);
    block.push_back(0xC3);
    if (block.size() < block_size) block.resize(block_size, 0xCC);

    const std::uint32_t head_size = std::uint32_t(head.size());
    const std::uint32_t block_span = round16(std::uint32_t(block.size()));
    const std::uint32_t far = shape.long_jump ? 0x100 : 0;
    std::uint32_t start = 0, block_at = 0;
    if (shape.block_in_data) {
        start = place(head_size, shape.in_mirel_section);
        block_at = place_data(block_span);
    } else if (shape.block_before) {
        block_at = place(block_span + far + head_size, shape.in_mirel_section);
        start = block_at + block_span + far;
    } else {
        start = place(round16(head_size) + far + block_span, shape.in_mirel_section);
        block_at = start + round16(head_size) + far;
    }

    std::int64_t displacement = std::int64_t(block_at) - (std::int64_t(start) + js_at + js_size);
    if (shape.long_jump) {
        std::int32_t d = std::int32_t(displacement);
        head[js_at] = 0x0F;
        head[js_at + 1] = 0x88;
        std::memcpy(&head[js_at + 2], &d, 4);
    } else {
        if (displacement < -128 || displacement > 127) fail("short js out of reach");
        head[js_at] = 0x78;
        head[js_at + 1] = static_cast<unsigned char>(static_cast<std::int8_t>(displacement));
    }
    put(start, head);
    put(block_at, block);
    add_function_entry(start);
    hash_blocks_.push_back(block_at);
    handler_starts_[hash] = start;
    return start;
}

std::uint32_t GameImage::add_filler(Filler kind) {
    std::vector<unsigned char> code;
    switch (kind) {
    case Filler::plain:
        // mov [rsp+8], rbx; push rdi; sub rsp, 0x20; mov rdi, rcx; ... add rsp, 0x20; pop rdi; ret
        code = {0x48, 0x89, 0x5C, 0x24, 0x08, 0x57, 0x48, 0x83, 0xEC, 0x20, 0x48, 0x8B,
                0xF9, 0x48, 0x8B, 0x5C, 0x24, 0x30, 0x48, 0x83, 0xC4, 0x20, 0x5F, 0xC3};
        break;
    case Filler::compare_only:
        // cmp dword [rcx+0x10], 0; jne +10; movabs rax, imm64; ret
        code = {0x83, 0x79, 0x10, 0x00, 0x75, 0x0A, 0x48, 0xB8};
        append64(code, 0x1111111111111111ull * (filler_serial_ % 15 + 1));
        code.push_back(0xC3);
        break;
    case Filler::no_hash_load: {
        // cmp dword [rcx+0x10], 0; js +1; ret; mov rax, rcx; ret
        code = {0x83, 0x79, 0x10, 0x00, 0x78, 0x01, 0xC3, 0x48, 0x89, 0xC8, 0xC3};
        code.resize(code.size() + block_size, 0xCC);
        break;
    }
    case Filler::random: {
        Random r{0x9E3779B97F4A7C15ull ^ (std::uint64_t(filler_serial_) * 0x100000001B3ull)};
        code.resize(96);
        for (auto& b : code) b = static_cast<unsigned char>(r.next() >> 24);
        code.back() = 0xC3;
        break;
    }
    }
    ++filler_serial_;
    // Padded as compilers pad, so that the scan's window at this start ends before the next
    // function: a short function would otherwise show the next one's handler shape.
    if (code.size() < min_function) code.resize(min_function, 0xCC);
    std::uint32_t start = place(std::uint32_t(code.size()));
    put(start, code);
    add_function_entry(start);
    return start;
}

std::uint32_t GameImage::handler_start(std::uint64_t hash) const {
    auto it = handler_starts_.find(hash);
    return it == handler_starts_.end() ? 0 : it->second;
}

void GameImage::write_headers(std::uint32_t nt) {
    std::memset(region_, 0, header_page);
    pe_offset_ = nt;
    // Only the first page holds headers; what would lie beyond it is simply not written.
    auto w = [&](std::uint64_t at, std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            if (at + i < header_page)
                region_[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    w(0, pe::dos_magic, 2);
    w(pe::dos_new_header, nt, 4);
    w(nt, pe::signature, 4);
    const int sections = options_.mirel_section ? 3 : 2;
    w(nt + pe::file_machine, 0x8664, 2); // x86-64
    w(nt + pe::file_section_count, std::uint64_t(sections), 2);
    w(nt + pe::file_optional_size, pe::full_optional_header, 2);
    w(nt + pe::file_characteristics, 0x22, 2); // executable, large addresses
    const std::uint64_t opt = nt + pe::optional_header;
    w(opt, pe::pe32_plus_magic, 2);
    w(opt + pe::optional_entry_point, layout::text_start, 4);
    w(opt + pe::optional_base_of_code, layout::text_start, 4);
    w(opt + pe::optional_image_base, base(), 8);
    w(opt + pe::optional_section_alignment, 0x1000, 4);
    w(opt + pe::optional_file_alignment, 0x200, 4);
    w(opt + pe::optional_size_of_image, layout::image_size, 4);
    w(opt + pe::optional_size_of_headers, header_page, 4);
    w(opt + pe::optional_subsystem, 3, 2); // console
    w(opt + pe::optional_directory_count, pe::directory_slots, 4);
    const std::uint64_t exceptions = directory_entry(pe::exception_directory);
    w(exceptions + pe::directory_entry_address, layout::function_table, 4);
    w(exceptions + pe::directory_entry_length, 12ull * function_count_, 4);
    const std::uint64_t exports = directory_entry(pe::export_directory);
    w(exports + pe::directory_entry_address, export_directory_, 4);
    w(exports + pe::directory_entry_length, export_directory_size_, 4);
    const std::uint64_t imports = directory_entry(pe::import_directory);
    w(imports + pe::directory_entry_address, import_directory_, 4);
    w(imports + pe::directory_entry_length, import_directory_size_, 4);
    struct Section {
        const char* name;
        std::uint32_t start, end, characteristics;
    };
    std::vector<Section> list = {{".text", layout::text_start, layout::text_end, 0x60000020}};
    if (options_.mirel_section)
        list.push_back({".mirelc", layout::mirel_start, layout::mirel_end, 0x60000020});
    list.push_back({".data", layout::data_start, layout::data_end, 0xC0000040});
    for (int i = 0; i < sections; ++i) {
        std::uint64_t s = section_header(i);
        for (std::uint32_t c = 0; c < pe::section_name_size && list[i].name[c]; ++c)
            w(s + pe::section_name + c, std::uint8_t(list[i].name[c]), 1);
        w(s + pe::section_virtual_size, list[i].end - list[i].start, 4);
        w(s + pe::section_address, list[i].start, 4);
        w(s + pe::section_raw_size, 0, 4);
        w(s + pe::section_characteristics, list[i].characteristics, 4);
    }
}

std::uint32_t GameImage::section_header(int i) const {
    return pe_offset_ + pe::optional_header + pe::full_optional_header +
           pe::section_header_size * std::uint32_t(i);
}

// Offset of directory slot `slot`'s entry; it may lie past the first page.
std::uint64_t GameImage::directory_entry(std::uint32_t slot) const {
    return std::uint64_t(pe_offset_) + pe::optional_header + pe::optional_directories +
           std::uint64_t(pe::directory_entry_size) * slot;
}

void GameImage::set_exception_size() {
    if (!options_.headers) return;
    std::uint64_t at = directory_entry(pe::exception_directory) + pe::directory_entry_length;
    if (at + 4 > header_page) return;
    std::uint32_t size = 12 * function_count_;
    std::memcpy(region_ + at, &size, 4);
}

void GameImage::init_pools() {
    for (int k = 0; k < entity_kind_count; ++k) {
        unsigned char* header = pool(EntityKind(k));
        std::uint64_t storage = base() + layout::pool_storage + 0x100000ull * k;
        std::uint64_t flags = base() + layout::pool_flags + 0x10000ull * k;
        std::memcpy(header + 0x00, &storage, 8);
        std::memcpy(header + 0x08, &layout::record_sizes[k], 4);
        std::memcpy(header + 0x0C, &options_.pool_records, 4);
        std::memcpy(header + 0x28, &flags, 8);
        std::memcpy(header + 0x30, &layout::in_use_mask, 4);
        pool_global(EntityKind(k)) = base() + layout::pool_headers + 0x100ull * k;
    }
}

std::uint64_t& GameImage::pool_global(EntityKind kind) {
    return *reinterpret_cast<std::uint64_t*>(at(layout::pool_globals[int(kind)]));
}

std::uint32_t& GameImage::record_flags(EntityKind kind, std::uint32_t index) {
    return *reinterpret_cast<std::uint32_t*>(at(layout::pool_flags + 0x10000 * int(kind)) +
                                             4ull * index);
}

std::uint32_t GameImage::record_index(EntityKind kind, std::uint64_t address) const {
    std::uint64_t storage = base() + layout::pool_storage + 0x100000ull * int(kind);
    return std::uint32_t((address - storage) / layout::record_sizes[int(kind)]);
}

std::uint64_t GameImage::add_entity(EntityKind kind) {
    int k = int(kind);
    std::uint32_t index = used_records_[k]++;
    if (index >= options_.pool_records ||
        (std::uint64_t(index) + 1) * layout::record_sizes[k] > 0x100000)
        fail("entity pool full");
    // Identity bits differ from record to record, as the game's counters make them.
    record_flags(kind, index) =
        layout::in_use_mask | (((index * 7 + 3) << 17) & layout::identity_bits);
    std::uint64_t address = base() + layout::pool_storage + 0x100000ull * k +
                            std::uint64_t(index) * layout::record_sizes[k];
    model_.add_entity(address, kind);
    return address;
}

void GameImage::remove_entity(EntityKind kind, std::uint64_t address) {
    record_flags(kind, record_index(kind, address)) &= ~layout::in_use_mask;
    model_.remove_entity(address);
}

void GameImage::replace_entity(EntityKind kind, std::uint64_t address) {
    std::uint32_t& word = record_flags(kind, record_index(kind, address));
    std::uint32_t identity = ((word & layout::identity_bits) + (1u << 17)) & layout::identity_bits;
    word = (word & ~layout::identity_bits) | identity;
    std::uint32_t record = 0;
    if (Entity* old = model_.entity_at(address)) record = old->character_record;
    model_.remove_entity(address);
    model_.add_entity(address, kind).character_record = record;
}

std::uint64_t GameImage::add_player() {
    std::uint64_t ped = add_entity(EntityKind::ped);
    model_.entity_at(ped)->character_record = model_.player_record();
    set_player(ped);
    return ped;
}

void GameImage::set_player(std::uint64_t ped) {
    std::memcpy(at(layout::player_pointer), &ped, 8);
}

void GameImage::load_save() {
    std::uint64_t ped = 0;
    std::memcpy(&ped, at(layout::player_pointer), 8);
    if (ped == 0) return;
    replace_entity(EntityKind::ped, ped);
    model_.points.erase(model_.player_record());
}

void GameImage::set_ui(bool present) {
    std::uint64_t object = present ? ui_object_ : 0;
    std::memcpy(at(layout::ui_object_global), &object, 8);
    model_.ui_object = object;
}

GameTableData GameImage::game_table() const {
    GameTableData table;
    table.code_start = layout::text_start;
    table.code_end = layout::text_end;
    table.function_table = layout::function_table;
    table.function_count = function_count_;
    return table;
}

std::unique_ptr<GameImage> GameImage::benchmark(std::uint32_t entries) {
    ImageOptions options;
    options.fillers = 0;
    auto image = std::make_unique<GameImage>(options);
    Random r{0x2545F4914F6CDD1Dull};
    // About as many handlers as the game has natives, in the shapes the game uses.
    constexpr std::uint32_t handlers = 6400;
    std::uint32_t handler_every = entries / handlers;
    while (image->function_count() < entries) {
        image->set_function_spacing(176 + r.below(289)); // 320 bytes on average
        if (image->function_count() % handler_every == 0) {
            HandlerShape shape;
            shape.lead = r.below(4) == 0 ? 5 * r.below(4) : 0;
            shape.gap = r.below(8) == 0 ? 3 : 0;
            shape.long_jump = r.below(16) == 0;
            image->add_handler(r.next(), no_op_dispatcher(), shape);
        } else {
            std::uint32_t pick = r.below(16);
            image->add_filler(pick < 12   ? Filler::random
                              : pick < 14 ? Filler::plain
                                          : Filler::compare_only);
        }
    }
    image->set_function_spacing(0);
    return image;
}

std::uint32_t& GameImage::key_table_index() {
    return *reinterpret_cast<std::uint32_t*>(at(layout::key_table_index));
}

void GameImage::set_game_key(std::uint8_t vk, bool down) {
    unsigned char* table = at(layout::key_tables) + 256 * (key_table_index() & 1);
    table[vk] = down ? 0x80 : 0;
}

void GameImage::switch_key_table() {
    std::uint32_t index = key_table_index();
    unsigned char* tables = at(layout::key_tables);
    std::memcpy(tables + 256 * ((index + 1) & 1), tables + 256 * (index & 1), 256);
    key_table_index() = index + 1;
}

void GameImage::set_game_pad(std::uint32_t index, const GamePad& pad) {
    unsigned char* record = at(layout::pad_records + index * layout::pad_record_size);
    std::uint64_t live_class = base() + layout::pad_record_class;
    std::uint64_t first = pad.live ? live_class : live_class + 0x40;
    std::memcpy(record, &first, 8);
    record[0x28] = pad.in_use ? 1 : 0;
    std::memcpy(record + 0x498, &pad.stick_x, 4);
    std::memcpy(record + 0x49C, &pad.stick_y, 4);
    std::memcpy(record + 0x4A8, &pad.buttons, 4);
}

} // namespace sim::game
