#include "win32/files.h"

#include "sys/link.h"
#include "sys/utf8.h"
#include "win32/game_imports.h"

namespace mirel::files {
namespace {

constexpr u32 generic_read = 0x80000000u;
constexpr u32 generic_write = 0x40000000u;
constexpr u32 share_all = 7;
constexpr u32 create_new = 1;
constexpr u32 create_always = 2;
constexpr u32 open_existing = 3;
constexpr u32 normal_file = 0x80;
constexpr u32 no_attributes = 0xFFFFFFFFu;
constexpr u32 attribute_directory = 0x10;
constexpr u32 move_replace_existing = 0x1, move_write_through = 0x8;

using GetFileAttributesFn = u32(MIREL_MSABI*)(const char16_t* path);
using CreateDirectoryFn = i32(MIREL_MSABI*)(const char16_t* path, void* security);
using DeleteFileFn = i32(MIREL_MSABI*)(const char16_t* path);
using MoveFileExFn = i32(MIREL_MSABI*)(const char16_t* from, const char16_t* to, u32 flags);

template <typename Fn>
Fn game_function(Str name) {
    return reinterpret_cast<Fn>(win32::resolve_game_import(name));
}

bool is_directory(u32 attributes) {
    return attributes != no_attributes && (attributes & attribute_directory) != 0;
}

enum class Written { not_created, partly, whole };

// One WriteFile, flush, close. Whole only when every byte was written and flushed: a flush
// that fails may have lost what the write took.
Written write_whole(const char16_t* path, Str bytes, u32 disposition) {
    // One WriteFile takes a 32-bit count; a larger text can't be written whole.
    if (bytes.size() > ~u32{0}) return Written::not_created;
    Handle h = link::create_file(path, generic_write, share_all, disposition, normal_file);
    if (!handle_opened(h)) return Written::not_created;
    u32 written = 0;
    bool ok = link::write_file(h, bytes.data(), u32(bytes.size()), &written);
    bool flushed = link::flush_file(h);
    link::close_handle(h);
    return ok && flushed && written == bytes.size() ? Written::whole : Written::partly;
}

// Reads past the limit: that is how a file one byte too long is told from one that ends
// exactly there.
Status read_all(Handle h, usize limit, Vec<u8>& out) {
    for (;;) {
        // Straight into the buffer, which grows geometrically; at most one chunk past the
        // limit is ever asked for.
        usize at = out.size();
        u8* chunk = out.extend(read_chunk);
        u32 got = 0;
        bool ok = link::read_file(h, chunk, read_chunk, &got);
        usize take = ok ? (got < read_chunk ? got : read_chunk) : 0;
        out.truncate(at + take);
        if (!ok) return read_failed;
        if (take == 0) {
            out.shrink_to_fit();
            return {};
        }
        if (out.size() > limit) return too_large;
    }
}

WidePath with_suffix(const char16_t* path, Str suffix) {
    WidePath out;
    for (const char16_t* c = path; *c; ++c) out.push(*c);
    utf8::append_utf16(out, suffix);
    return out;
}

} // namespace

WidePath exe_dir() {
    char16_t buffer[exe_path_capacity];
    u32 n = link::module_file_name(buffer, exe_path_capacity);
    WidePath dir;
    // A full buffer means the path was cut: no directory rather than a wrong one.
    if (n >= 1 && n < exe_path_capacity) {
        u32 end = n;
        while (end > 0 && buffer[end - 1] != u'\\' && buffer[end - 1] != u'/') --end;
        dir.reserve(end + 1);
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
    usize name_start = out.size();
    utf8::append_utf16(out, name);
    // A NUL inside the name would end the path early and name another file.
    for (usize i = name_start; i + 1 < out.size(); ++i)
        if (out[i] == 0) out[i] = char16_t(0xFFFD);
    return out;
}

Result<Vec<u8>> read_file(const char16_t* path, usize limit) {
    Handle h = link::create_file(path, generic_read, share_all, open_existing, normal_file);
    if (!handle_opened(h)) return Error::not_found();
    Vec<u8> bytes;
    Status read = read_all(h, limit, bytes);
    link::close_handle(h);
    MIREL_TRY(read);
    return bytes;
}

bool file_exists(const char16_t* path) {
    auto get = game_function<GetFileAttributesFn>("GetFileAttributesW");
    return get && get(path) != no_attributes;
}

Status ensure_directory(const char16_t* path) {
    auto get = game_function<GetFileAttributesFn>("GetFileAttributesW");
    if (!get) return no_folder_functions;
    if (is_directory(get(path))) return {};
    auto create = game_function<CreateDirectoryFn>("CreateDirectoryW");
    if (!create) return no_folder_functions;
    create(path, nullptr);
    if (!is_directory(get(path))) return folder_not_made;
    return {};
}

Status write_replacing(const char16_t* path, Str bytes) {
    WidePath tmp = with_suffix(path, ".tmp");
    if (write_whole(tmp.data(), bytes, create_always) == Written::whole) {
        auto move = game_function<MoveFileExFn>("MoveFileExW");
        if (move && move(tmp.data(), path, move_replace_existing | move_write_through) != 0)
            return {};
    }
    auto remove = game_function<DeleteFileFn>("DeleteFileW");
    if (remove) remove(tmp.data());
    // Only a file that is not there yet is written directly: create-new fails on an existing
    // one, so saved data is never emptied, and a new file cut short is taken away again.
    Written direct = write_whole(path, bytes, create_new);
    if (direct == Written::whole) return {};
    if (direct == Written::partly && remove) remove(path);
    return write_failed;
}

} // namespace mirel::files
