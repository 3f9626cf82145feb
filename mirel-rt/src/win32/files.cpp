#include "win32/files.h"

#include "sys/link.h"
#include "sys/utf8.h"

namespace mirel::files {
namespace {
constexpr u32 generic_read = 0x80000000u;
constexpr u32 generic_write = 0x40000000u;
constexpr u32 share_all = 7;
constexpr u32 create_always = 2;
constexpr u32 open_existing = 3;
constexpr u32 normal_file = 0x80;
constexpr u32 exe_path_capacity = 520;
} // namespace

WidePath exe_dir() {
    char16_t buffer[exe_path_capacity];
    u32 n = link::module_file_name(buffer, exe_path_capacity);
    WidePath dir;
    if (n >= 1 && n < exe_path_capacity) {
        u32 end = n;
        while (end > 0 && buffer[end - 1] != u'\\' && buffer[end - 1] != u'/') --end;
        for (u32 i = 0; i < end; ++i) dir.push(buffer[i]);
    }
    dir.push(char16_t(0));
    return dir;
}

WidePath join(const WidePath& directory, Str name) {
    WidePath out;
    out.reserve(directory.size() + name.size() + 1);
    for (char16_t c : directory)
        if (c) out.push(c);
    utf8::append_utf16(out, name);
    return out;
}

bool read_file(const char16_t* path, usize limit, Vec<u8>& out) {
    Handle h = link::create_file(path, generic_read, share_all, open_existing, normal_file);
    if (h == invalid_handle || h == nullptr) return false;
    u8 chunk[1024];
    while (out.size() < limit) {
        u32 got = 0;
        if (!link::read_file(h, chunk, sizeof(chunk), &got) || got == 0) break;
        for (u32 i = 0; i < got && out.size() < limit; ++i) out.push(chunk[i]);
    }
    link::close_handle(h);
    return true;
}

// PLACEHOLDER until the game imports land: the attribute and directory functions are
// unavailable, which these report as failure.
bool file_exists(const char16_t*) { return false; }
bool ensure_directory(const char16_t*) { return false; }

const char* write_replacing(const char16_t* path, Str bytes) {
    Handle h = link::create_file(path, generic_write, share_all, create_always, normal_file);
    if (h == invalid_handle || h == nullptr) return "can't write the file";
    u32 written = 0;
    bool ok = link::write_file(h, bytes.data(), u32(bytes.size()), &written);
    link::flush_file(h);
    link::close_handle(h);
    return ok && written == bytes.size() ? nullptr : "can't write the file";
}

} // namespace mirel::files
