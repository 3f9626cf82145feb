#include "engine/native_table.h"

#include "engine/fixed_build.h"
#include "sys/link.h"
#include "sys/memory.h"
#include "sys/sort.h"
#include "sys/vec.h"
#include "win32/image_headers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mirel::engine {
namespace {

// What a handler looks like at its start: `cmp dword [rcx+0x10], 0` (the argument count)
// somewhere in its first 65 bytes, then `js` to a block that loads the handler's hash.
constexpr u32 start_window = 77; // enough for the compare at 64 and a long js after a gap
constexpr u32 compare_positions = 65;
constexpr u32 block_window = 50;
constexpr u32 load_positions = 40;
constexpr u32 function_entry_size = 12;

template <typename T>
T load(const u8* at) {
    T value;
    sys::copy_bytes(&value, at, sizeof(T));
    return value;
}

// The only way the scan touches the game's image: code only inside the code range, the
// function table only inside itself, never anywhere else. A table laid over code must not
// make its bytes count as code.
class BoundedReader {
  public:
    BoundedReader(u64 base, const ScanLayout& layout)
        : base_(base), code_start_(layout.code_start), code_end_(layout.code_end),
          table_start_(layout.function_table),
          table_end_(u64(layout.function_table) + u64(function_entry_size) * layout.function_count),
          image_end_(layout.image_size ? layout.image_size : ~u64{0}) {}

    const u8* code(u64 relative, u64 size) const {
        return within(relative, size, code_start_, code_end_);
    }
    const u8* table(u64 relative, u64 size) const {
        return within(relative, size, table_start_, table_end_);
    }

    // A hint to the processor about a coming read at a function start; it reads nothing and
    // cannot fault, whatever the address.
    void prefetch(u64 relative) const {
        const u8* at = reinterpret_cast<const u8*>(base_ + relative);
        __builtin_prefetch(at);
        __builtin_prefetch(at + 64);
    }

  private:
    const u8* within(u64 relative, u64 size, u64 start, u64 end_of_range) const {
        if (base_ == 0) return nullptr;
        u64 end = relative + size;
        if (end < relative || end > image_end_) return nullptr;
        if (relative < start || end > end_of_range) return nullptr;
        return reinterpret_cast<const u8*>(base_ + relative);
    }

    u64 base_;
    u64 code_start_, code_end_;
    u64 table_start_, table_end_;
    u64 image_end_;
};

// The layout the image's own headers give; nothing when they give none the scan could use.
Optional<ScanLayout> layout_from_headers(u64 base) {
    namespace pe = win32::pe;
    Optional<pe::ImageHeaders> read = pe::read_image_headers(base);
    if (!read) return {};
    pe::ImageHeaders headers = read.value();
    Optional<pe::Directory> exceptions = pe::directory(base, headers, pe::exception_directory);
    if (!exceptions) return {};
    u32 table = exceptions.value().address;
    u32 table_size = exceptions.value().size;
    if (table == 0 || table_size < function_entry_size || headers.section_count == 0) return {};

    const u8* image = reinterpret_cast<const u8*>(base);
    u64 low = ~u64{0}, high = 0;
    for (u32 i = 0; i < headers.section_count; ++i) {
        u64 at = u64(headers.first_section()) + u64(i) * pe::section_header_size;
        if (at + pe::section_header_size > pe::header_page) break;
        const u8* section = image + at;
        u32 characteristics = load<u32>(section + pe::section_characteristics);
        if (!(characteristics & pe::section_executable)) continue;
        // The module's own code may sit in a section of the game's image; it is not the game's.
        if (sys::bytes_equal(section, ".mirel", 6)) continue;
        u32 virtual_size = load<u32>(section + pe::section_virtual_size);
        u32 address = load<u32>(section + pe::section_address);
        u32 raw_size = load<u32>(section + pe::section_raw_size);
        u64 end = u64(address) + (virtual_size > raw_size ? virtual_size : raw_size);
        if (end > 0xFFFFFFFF) end = 0xFFFFFFFF;
        if (address < low) low = address;
        if (end > high) high = end;
    }
    if (low >= high) return {};
    // The size of the image is the scan's only bound, so headers whose image could not hold
    // even themselves, its code's start or the whole function table are taken for nonsense.
    u32 image_size = headers.image_size;
    u32 function_count = table_size / function_entry_size;
    u64 table_end = u64(table) + u64(function_entry_size) * function_count;
    if (image_size < pe::header_page || low >= image_size || table_end > image_size) return {};
    ScanLayout layout;
    layout.source = ScanLayout::Source::image_headers;
    layout.code_start = u32(low);
    layout.code_end = u32(high);
    layout.function_table = table;
    layout.function_count = function_count;
    layout.image_size = image_size;
    return layout;
}

// First position p in 0..64 of the argument-count compare 83 79 10 00.
// `code` has `start_window` readable bytes.
Optional<u32> find_count_compare(const u8* code) {
#if defined(__SSE2__)
    const __m128i op = _mm_set1_epi8(char(0x83)), modrm = _mm_set1_epi8(0x79);
    const __m128i offset = _mm_set1_epi8(0x10), zero = _mm_setzero_si128();
    for (int k = 0; k < 64; k += 16) {
        const u8* at = code + k;
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        int first = _mm_movemask_epi8(_mm_cmpeq_epi8(a, op));
        if (!first) continue;
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 3));
        __m128i all =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(b, modrm), _mm_cmpeq_epi8(c, offset)),
                          _mm_cmpeq_epi8(d, zero));
        int hits = first & _mm_movemask_epi8(all);
        if (hits) return u32(k) + u32(__builtin_ctz(unsigned(hits)));
    }
    constexpr u32 last = compare_positions - 1;
    if (code[last] == 0x83 && code[last + 1] == 0x79 && code[last + 2] == 0x10 &&
        code[last + 3] == 0)
        return last;
    return {};
#else
    for (u32 p = 0; p < compare_positions; ++p)
        if (code[p] == 0x83 && code[p + 1] == 0x79 && code[p + 2] == 0x10 && code[p + 3] == 0)
            return p;
    return {};
#endif
}

// The target, relative to the image base, of a `js` (rel8 or rel32) at position c.
Optional<i64> jump_at(const u8* code, u32 start, u32 c) {
    if (code[c] == 0x78) return i64(start) + c + 2 + i64(static_cast<signed char>(code[c + 1]));
    if (code[c] == 0x0F && code[c + 1] == 0x88)
        return i64(start) + c + 6 + i64(load<i32>(code + c + 2));
    return {};
}

struct HandlerPair {
    u64 hash;
    u32 address;
};
static_assert(sizeof(HandlerPair) == 16);

void scan(const BoundedReader& reader, const ScanLayout& layout, Vec<HandlerPair>& index) {
    // The reader admits the whole function table or none of it.
    const u8* entries =
        reader.table(layout.function_table, u64(function_entry_size) * layout.function_count);
    if (!entries) return;
    constexpr u32 ahead = 8;
    for (u32 i = 0; i < layout.function_count; ++i) {
        // The starts are scattered over the code: ask for the window a few entries early.
        if (i + ahead < layout.function_count)
            reader.prefetch(load<u32>(entries + u64(i + ahead) * function_entry_size));
        u32 start = load<u32>(entries + u64(i) * function_entry_size);
        if (start == 0 || start >= layout.code_end) continue;
        const u8* code = reader.code(start, start_window);
        if (!code) continue;
        Optional<u32> compare = find_count_compare(code);
        if (!compare) continue;
        u32 p = compare.value();
        Optional<i64> jump = jump_at(code, start, p + 4);
        if (!jump) jump = jump_at(code, start, p + 7);
        if (!jump) continue;
        i64 target = jump.value();
        if (target < 0 || target >= (i64(1) << 32)) continue;
        const u8* block = reader.code(u64(target), block_window);
        if (!block) continue;
        for (u32 o = 0; o < load_positions; ++o) {
            // mov r64, imm64 (REX.W, B8+r): the hash the handler reports itself by.
            if ((block[o] & 0xFE) == 0x48 && (block[o + 1] & 0xF8) == 0xB8) {
                index.push(HandlerPair{load<u64>(block + o + 2), start});
                break;
            }
        }
    }
}

// Sorted by hash, then address; a hash at two different starts names no single handler.
void drop_ambiguous(Vec<HandlerPair>& index) {
    sort(index.data(), index.size(), [](const HandlerPair& a, const HandlerPair& b) {
        return a.hash < b.hash || (a.hash == b.hash && a.address < b.address);
    });
    HandlerPair* pairs = index.data();
    usize n = index.size(), kept = 0;
    for (usize i = 0; i < n;) {
        usize j = i + 1;
        bool same_start = true;
        while (j < n && pairs[j].hash == pairs[i].hash) {
            same_start = same_start && pairs[j].address == pairs[i].address;
            ++j;
        }
        if (same_start) pairs[kept++] = pairs[i];
        i = j;
    }
    index.truncate(kept);
}

const HandlerPair* find(const Vec<HandlerPair>& index, u64 hash) {
    usize low = 0, high = index.size();
    const HandlerPair* pairs = index.data();
    while (low < high) {
        usize mid = low + (high - low) / 2;
        if (pairs[mid].hash < hash)
            low = mid + 1;
        else
            high = mid;
    }
    return low < index.size() && pairs[low].hash == hash ? &pairs[low] : nullptr;
}

} // namespace

ScanLayout choose_scan_layout() {
    ScanLayout layout;
    const GameTable* table = link::game_table();
    if (table && table->code_start < table->code_end && table->function_table != 0 &&
        table->function_count != 0) {
        layout.source = ScanLayout::Source::game_table;
        layout.code_start = table->code_start;
        layout.code_end = table->code_end;
        layout.function_table = table->function_table;
        layout.function_count = table->function_count;
        return layout;
    }
    u64 base = link::game_base();
    if (base != 0)
        if (Optional<ScanLayout> from_headers = layout_from_headers(base))
            return from_headers.value();
    // The measured build's layout means nothing in another build's image. Checked here
    // directly: the build itself logs nothing.
    if (base == 0 || link::build_stamp() != measured_build_stamp) return ScanLayout{};
    layout.source = ScanLayout::Source::measured_build;
    layout.code_start = fixed::code_start;
    layout.code_end = fixed::code_end;
    layout.function_table = fixed::function_table;
    layout.function_count = fixed::function_count;
    return layout;
}

void find_handlers(const u64* hashes, usize count, NativeEntry* found) {
    for (usize i = 0; i < count; ++i) found[i] = NativeEntry{};

    u64 base = link::game_base();
    ScanLayout layout = choose_scan_layout();
    if (base == 0 || layout.source == ScanLayout::Source::none) return;

    Vec<HandlerPair> index;
    index.reserve(8192);
    scan(BoundedReader(base, layout), layout, index);
    drop_ambiguous(index);
    for (usize i = 0; i < count; ++i)
        if (const HandlerPair* pair = find(index, hashes[i]))
            found[i] = NativeEntry{true, base + pair->address};
}

} // namespace mirel::engine
