// Paths and files, through the host's file services and the game's imports.
#pragma once

#include "sys/result.h"
#include "sys/string.h"

namespace mirel::files {

using WidePath = Vec<char16_t>; // NUL-terminated UTF-16

// The game executable's directory with its trailing separator, or empty (paths are then
// relative to the current directory).
WidePath exe_dir();

// The directory followed by the UTF-8 name; no separator is added.
WidePath join(const WidePath& directory, Str name);

// The whole file, or: not_found when it can't be opened, read_failed when a read fails
// part-way, too_large when it holds more than `limit` bytes. A file is never cut short.
Result<Vec<u8>> read_file(const char16_t* path, usize limit);

// False also when the game's GetFileAttributesW is unavailable.
bool file_exists(const char16_t* path);

// Succeeds when the directory exists afterwards; only the last component is created.
Status ensure_directory(const char16_t* path);

// Writes `path.tmp` and moves it over `path`, so that the file holds its old text or its new
// one and never anything else. When either step fails the old file stays as it was and the
// temporary file is deleted; only a file that does not exist yet is written directly.
Status write_replacing(const char16_t* path, Str bytes);

inline constexpr u32 read_chunk = 64 * 1024;  // bytes asked for by one ReadFile
inline constexpr u32 exe_path_capacity = 520; // characters, the NUL included

inline constexpr Error read_failed = Error::io("reading stopped part-way");
inline constexpr Error too_large = Error::io("the file is larger than its limit");
inline constexpr Error no_folder_functions = Error::io("the game's folder functions are missing");
inline constexpr Error folder_not_made = Error::io("can't create the folder");
inline constexpr Error write_failed = Error::io("can't write the file");

} // namespace mirel::files
