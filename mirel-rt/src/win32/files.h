// Paths and files, through the host's file services and the game's imports.
#pragma once

#include "sys/string.h"

namespace mirel::files {

using WidePath = Vec<char16_t>; // NUL-terminated UTF-16

// The game executable's directory with its trailing separator, or empty (paths are then
// relative to the current directory).
WidePath exe_dir();

// The directory followed by the UTF-8 name; no separator is added.
WidePath join(const WidePath& directory, Str name);

// Replaces `out` with at most `limit` bytes of the file; false when it can't be opened.
bool read_file(const char16_t* path, usize limit, Vec<u8>& out);

// False also when the game's GetFileAttributesW is unavailable.
bool file_exists(const char16_t* path);

// True when the directory exists afterwards; only the last component is created.
bool ensure_directory(const char16_t* path);

// Writes through a temporary file and a replacing move, falling back to a direct write.
// Returns null on success, else the error text.
const char* write_replacing(const char16_t* path, Str bytes);

inline constexpr u32 exe_path_capacity = 520; // characters, the NUL included
inline constexpr const char* write_failed = "can't write the file";

} // namespace mirel::files
