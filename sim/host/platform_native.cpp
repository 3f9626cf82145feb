// Native services: POSIX files behind the Windows file functions' contracts.
#include "host/host.h"

#include "host/bus_block.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace sim {
namespace {

constexpr std::uint32_t generic_read = 0x80000000u, generic_write = 0x40000000u;
constexpr std::uint32_t create_new = 1, create_always = 2, open_existing = 3;
void* const invalid_handle = reinterpret_cast<void*>(~std::uintptr_t{0});

// Windows paths use '\'; the stand-in file system is the Linux one below the game folder.
std::string narrow_path(const char16_t* path) {
    std::string out = narrow(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

int fd_of(void* handle) {
    return int(reinterpret_cast<std::intptr_t>(handle)) - 1;
}

SIM_MSABI void* svc_create_file(const char16_t* path, std::uint32_t access, std::uint32_t, void*,
                                std::uint32_t disposition, std::uint32_t, void*) {
    int flags = (access & generic_write) ? ((access & generic_read) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (disposition == create_new)
        flags |= O_CREAT | O_EXCL;
    else if (disposition == create_always)
        flags |= O_CREAT | O_TRUNC;
    else if (disposition != open_existing)
        return invalid_handle;
    if ((access & generic_write) && Host::current().write_refused(path)) return invalid_handle;
    std::string p = narrow_path(path);
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return invalid_handle;
    int fd = ::open(p.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return invalid_handle;
    return reinterpret_cast<void*>(std::intptr_t(fd) + 1);
}

SIM_MSABI int svc_read_file(void* h, void* buffer, std::uint32_t size, std::uint32_t* done, void*) {
    if (done) *done = 0;
    if (!Host::current().consume_read_budget()) return 0;
    ssize_t n = ::read(fd_of(h), buffer, size);
    if (done) *done = n > 0 ? std::uint32_t(n) : 0;
    return n >= 0;
}

SIM_MSABI int svc_write_file(void* h, const void* buffer, std::uint32_t size, std::uint32_t* done,
                             void*) {
    if (done) *done = 0;
    if (!Host::current().consume_write_budget()) return 0;
    ssize_t n = ::write(fd_of(h), buffer, size);
    if (done) *done = n > 0 ? std::uint32_t(n) : 0;
    return n >= 0;
}

SIM_MSABI int svc_flush_file(void* h) {
    if (Host::current().flushes_fail()) return 0;
    return ::fsync(fd_of(h)) == 0 || errno == EINVAL;
}
SIM_MSABI int svc_close_handle(void* h) {
    return ::close(fd_of(h)) == 0;
}

SIM_MSABI std::uint32_t svc_module_file_name(void*, char16_t* buffer, std::uint32_t size) {
    const std::u16string& path = Host::current().exe_path();
    if (size == 0) return 0;
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n * 2);
    buffer[n] = 0;
    // Windows reports a cut path with the buffer's full size.
    return path.size() >= size ? size : std::uint32_t(n);
}

// The game's folder imports, with the Windows functions' results.
SIM_MSABI std::uint32_t game_get_file_attributes(const char16_t* path) {
    struct stat st;
    if (::stat(narrow_path(path).c_str(), &st) != 0) return 0xFFFFFFFFu;
    return S_ISDIR(st.st_mode) ? 0x10 : 0x80;
}
SIM_MSABI std::int32_t game_create_directory(const char16_t* path, void*) {
    if (Host::current().write_refused(path)) return 0;
    return ::mkdir(narrow_path(path).c_str(), 0755) == 0;
}
SIM_MSABI std::int32_t game_delete_file(const char16_t* path) {
    if (Host::current().write_refused(path)) return 0;
    return ::unlink(narrow_path(path).c_str()) == 0;
}
SIM_MSABI std::int32_t game_move_file_ex(const char16_t* from, const char16_t* to, std::uint32_t) {
    if (Host::current().write_refused(from) || Host::current().write_refused(to)) return 0;
    return std::rename(narrow_path(from).c_str(), narrow_path(to).c_str()) == 0;
}

SIM_MSABI void svc_lock(std::uint64_t* word) {
    auto* w = reinterpret_cast<std::atomic<std::uint64_t>*>(word);
    std::uint64_t expected = 0;
    while (!w->compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        expected = 0;
        std::this_thread::yield();
    }
}

SIM_MSABI void svc_unlock(std::uint64_t* word) {
    reinterpret_cast<std::atomic<std::uint64_t>*>(word)->store(0, std::memory_order_release);
}

} // namespace

void* platform_lock_service(std::size_t at) {
    return at == slot::lock ? reinterpret_cast<void*>(&svc_lock)
                            : reinterpret_cast<void*>(&svc_unlock);
}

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
        return reinterpret_cast<void*>(&svc_close_handle);
    case slot::module_file_name:
        return reinterpret_cast<void*>(&svc_module_file_name);
    default:
        return nullptr;
    }
}

void* platform_memory_function(int) {
    return nullptr;
}

std::uint64_t platform_bus_block() {
    return 0;
}

void* platform_folder_function(int index) {
    switch (index) {
    case 0:
        return reinterpret_cast<void*>(&game_get_file_attributes);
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

// Asked once per thread: Windows answers from the thread's own block without a system call,
// and the tick asks on every call.
std::uint32_t Host::real_thread_id() {
    thread_local std::uint32_t id = std::uint32_t(::syscall(SYS_gettid));
    return id;
}

std::string make_game_dir() {
    char pattern[] = "/tmp/mirel-sim-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    if (!dir) std::abort();
    return std::string(dir) + "/";
}

void remove_game_dir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace sim
