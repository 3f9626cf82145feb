// Windows services: the real kernel32 functions behind the link slots, wrapped where the
// tests need a knob (failing reads and writes, the executable's path).
#include "host/host.h"

#include "host/bus_block.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace sim {
namespace {

// The slot's word is used in place as an SRW lock, which is one pointer wide and starts out
// unlocked when zero, so a zeroed word needs no set-up call. SRW locks are not recursive: a thread
// that takes the same word twice deadlocks.
void WINAPI svc_lock(std::uint64_t* word) {
    AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(word));
}
void WINAPI svc_unlock(std::uint64_t* word) {
    ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(word));
}

const char16_t* as_u16(const wchar_t* path) {
    return reinterpret_cast<const char16_t*>(path);
}

// Sets the last error itself on refusal, so a wrapper has just its own failure value to return.
// When the path is allowed it leaves the last error alone.
bool refuse(const wchar_t* path) {
    if (!Host::current().write_refused(as_u16(path))) return false;
    SetLastError(ERROR_ACCESS_DENIED);
    return true;
}

HANDLE WINAPI svc_create_file(const wchar_t* path, DWORD access, DWORD share,
                              SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                              HANDLE model) {
    // The host is asked only when GENERIC_WRITE is requested, so an unwritable path can still be
    // opened for reading. Refusing before CreateFileW also means that a creating or truncating
    // disposition has no effect on the disk.
    if ((access & GENERIC_WRITE) && refuse(path)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path, access, share, security, disposition, flags, model);
}

// The game's folder imports: kernel32's, with the host's unwritable paths refused.
BOOL WINAPI game_create_directory(const wchar_t* path, SECURITY_ATTRIBUTES* security) {
    if (refuse(path)) return FALSE;
    return CreateDirectoryW(path, security);
}
BOOL WINAPI game_delete_file(const wchar_t* path) {
    if (refuse(path)) return FALSE;
    return DeleteFileW(path);
}
BOOL WINAPI game_move_file_ex(const wchar_t* from, const wchar_t* to, DWORD flags) {
    // A move changes both folders, so a refusal at either end stops it before anything has moved.
    if (refuse(from) || refuse(to)) return FALSE;
    return MoveFileExW(from, to, flags);
}

BOOL WINAPI svc_write_file(HANDLE h, const void* buffer, DWORD size, DWORD* done,
                           OVERLAPPED* overlapped) {
    // Cleared before the budget check, so a refused write reports 0 bytes instead of whatever the
    // caller's variable held. The pointer may be null, as it can be for overlapped calls.
    if (done) *done = 0;
    // One call uses the budget once, whatever its size. A refused write reaches no file, so no
    // partial data is left behind.
    if (!Host::current().consume_write_budget()) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile(h, buffer, size, done, overlapped);
}

BOOL WINAPI svc_flush_file(HANDLE h) {
    // Flushes have a switch of their own, apart from the write budget, so a test can let the
    // writes succeed and fail the flush after them.
    if (Host::current().flushes_fail()) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return FlushFileBuffers(h);
}

BOOL WINAPI svc_read_file(HANDLE h, void* buffer, DWORD size, DWORD* done, OVERLAPPED* overlapped) {
    if (done) *done = 0;
    if (!Host::current().consume_read_budget()) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    return ReadFile(h, buffer, size, done, overlapped);
}

// A null module means the running program, and there the host's path stands in for the real one.
// With a 20-character path and size 10, 9 characters and a terminator are written and 10 is
// returned with ERROR_INSUFFICIENT_BUFFER; a 9-character path fits and returns 9.
DWORD WINAPI svc_module_file_name(HMODULE module, wchar_t* buffer, DWORD size) {
    if (module) return GetModuleFileNameW(module, buffer, size);
    const std::u16string& path = Host::current().exe_path();
    // Must come before the subtraction below: size is unsigned, so size - 1 would wrap to a huge
    // limit.
    if (size == 0) return 0;
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n * 2);
    buffer[n] = 0;
    if (path.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return DWORD(n);
}

} // namespace

// Whatever is not slot::lock gets the unlock function, so callers must pass one of the two lock
// slots and nothing else.
void* platform_lock_service(std::size_t at) {
    return at == slot::lock ? reinterpret_cast<void*>(&svc_lock)
                            : reinterpret_cast<void*>(&svc_unlock);
}

// The last stop of the slot lookup: platform_service sends the slots it doesn't know here, and
// null means that no service exists. CloseHandle needs no wrapper because svc_create_file hands
// out real kernel handles.
void* platform_file_service(std::size_t at) {
    switch (at) {
    case slot::create_file:
        return reinterpret_cast<void*>(&svc_create_file);
    case slot::read_file:
        return reinterpret_cast<void*>(&svc_read_file);
    case slot::write_file:
        return reinterpret_cast<void*>(&svc_write_file);
    case slot::flush_file:
        return reinterpret_cast<void*>(&svc_flush_file);
    case slot::close_handle:
        return reinterpret_cast<void*>(&CloseHandle);
    case slot::module_file_name:
        return reinterpret_cast<void*>(&svc_module_file_name);
    default:
        return nullptr;
    }
}

// Functions are chosen by position, so the numbers are a contract with the caller and can't be
// reordered here alone. The attribute query goes out unwrapped since it changes nothing on disk.
void* platform_folder_function(int index) {
    switch (index) {
    case 0:
        return reinterpret_cast<void*>(&GetFileAttributesW);
    case 1:
        return reinterpret_cast<void*>(&game_create_directory);
    case 2:
        return reinterpret_cast<void*>(&game_delete_file);
    case 3:
        return reinterpret_cast<void*>(&game_move_file_ex);
    default:
        return nullptr;
    }
}

void* platform_memory_function(int index) {
    switch (index) {
    case 0:
        return reinterpret_cast<void*>(&VirtualAlloc);
    case 1:
        return reinterpret_cast<void*>(&VirtualQueryEx);
    case 2:
        return reinterpret_cast<void*>(&GetCurrentProcess);
    default:
        return nullptr;
    }
}

std::uint64_t platform_bus_block() {
    // The fixed addresses mods try, in order; the first that holds a block is the one.
    constexpr std::uint64_t candidates[] = {0x4D4952000000, 0x4D4962000000, 0x4D4972000000,
                                            0x4D4982000000};
    for (std::uint64_t at : candidates) {
        MEMORY_BASIC_INFORMATION info{};
        // VirtualQuery comes first because comparing bytes at an unmapped address would fault.
        // Only a committed page with plain read-write protection gets as far as the tag
        // comparison; 0 is returned when no candidate passes.
        if (VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) != sizeof info) continue;
        if (info.State != MEM_COMMIT || info.Protect != PAGE_READWRITE) continue;
        if (std::memcmp(reinterpret_cast<const void*>(at), "MIRLBUS1", 8) == 0) return at;
    }
    return 0;
}

std::uint32_t Host::real_thread_id() {
    return GetCurrentThreadId();
}

// The process id keeps parallel runs apart and the static counter separates calls within one run:
// process 1234 gets mirel-sim-1234-1, then mirel-sim-1234-2. The result ends in a backslash, so
// file names can be appended directly.
std::string make_game_dir() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static unsigned counter = 0;
    for (;;) {
        std::wstring dir = std::wstring(temp) + L"mirel-sim-" +
                           std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(++counter);
        // Creation doubles as the test for a free name: it fails on an existing folder, and the
        // loop goes on to the next number.
        if (CreateDirectoryW(dir.c_str(), nullptr)) {
            std::string narrow(dir.begin(), dir.end());
            return narrow + "\\";
        }
    }
}

// One pass, failures ignored: a file a loaded module still holds open stays (delete
// pending) and keeps its folder, where a library's recursive remove may retry forever.
void remove_tree(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            // Following these two entries would recurse into the same folder or climb out into its
            // parent.
            if (name == L"." || name == L"..") continue;
            std::wstring path = dir + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(search, &found));
        // The search handle keeps the folder in use, so it has to be closed before the folder can
        // be removed.
        FindClose(search);
    }
    RemoveDirectoryW(dir.c_str());
}

// Strips the trailing separator that make_game_dir adds, since remove_tree puts in its own before
// each name.
void remove_game_dir(const std::string& dir) {
    std::wstring wide(dir.begin(), dir.end());
    while (!wide.empty() && (wide.back() == L'\\' || wide.back() == L'/')) wide.pop_back();
    remove_tree(wide);
}

} // namespace sim
