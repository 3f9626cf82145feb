#include "host/host.h"

#include "game/image.h"
#include "game/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace sim {
namespace {

Host* g_current = nullptr;
thread_local std::uint32_t t_fake_thread_id = 0;

void put32(unsigned char* link, std::size_t at, std::uint32_t v) {
    std::memcpy(link + at, &v, 4);
}
void put64(unsigned char* link, std::size_t at, std::uint64_t v) {
    std::memcpy(link + at, &v, 8);
}

std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// One call from a budget of calls that succeed; a negative budget never runs out.
bool consume(std::atomic<long>& left_calls) {
    long left = left_calls.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (left_calls.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

} // namespace

Host::Host() : game_dir_(make_game_dir()), exe_path_(widen(game_dir_ + "Game.exe")) {
    g_current = this;
}

Host::~Host() {
    remove_game_dir(game_dir_);
    if (g_current == this) g_current = nullptr;
}

Host& Host::current() {
    if (!g_current) std::abort();
    return *g_current;
}

void Host::fill_services(unsigned char* link) {
    for (std::size_t at = slot::first_service; at <= slot::last_service; at += 8) {
        std::size_t i = (at - slot::first_service) / 8;
        cells_[i] = platform_service(at);
        put64(link, at, cells_[i] ? reinterpret_cast<std::uint64_t>(&cells_[i]) : 0);
    }
}

void Host::fill_link(unsigned char* link, std::uint16_t index, std::uint16_t count, bool ready) {
    fill_services(link);
    set_build_stamp(link, measured_build);
    put32(link, slot::mod_position, std::uint32_t(count) << 16 | index);
    put32(link, slot::ready, ready ? 1 : 0);
}

void Host::set_host_config(unsigned char* link, std::string_view text) {
    std::memset(link + slot::host_config, 0, host_config_size);
    std::memcpy(link + slot::host_config, text.data(), std::min(text.size(), host_config_size));
}
void Host::set_build_stamp(unsigned char* link, std::uint32_t stamp) {
    put32(link, slot::build_stamp, stamp);
}
void Host::set_game_base(unsigned char* link, std::uint64_t base) {
    put64(link, slot::game_base, base);
}
void Host::set_game_input(unsigned char* link, void* routine) {
    put64(link, slot::game_input, reinterpret_cast<std::uint64_t>(routine));
}

void Host::renew_game_dir() {
    remove_game_dir(game_dir_);
    game_dir_ = make_game_dir();
    exe_path_ = widen(game_dir_ + "Game.exe");
}

void Host::hold_next_clock_read() {
    clock_released_.store(false);
    hold_clock_.store(true);
}

void Host::release_clock() {
    clock_released_.store(true);
    hold_clock_.store(false);
}

void Host::wait_if_clock_held() {
    if (!hold_clock_.exchange(false)) return;
    clock_waiters_.fetch_add(1);
    while (!clock_released_.load()) std::this_thread::yield();
    clock_waiters_.fetch_sub(1);
}

void Host::set_thread_id_for_this_thread(std::uint32_t id) {
    t_fake_thread_id = id;
}

const std::u16string& Host::exe_path() const {
    return exe_path_override_.empty() ? exe_path_ : exe_path_override_;
}

std::vector<std::string> Host::debug_output() const {
    std::lock_guard<std::mutex> guard(debug_mutex_);
    return debug_;
}

void Host::clear_debug_output() {
    std::lock_guard<std::mutex> guard(debug_mutex_);
    debug_.clear();
}

void Host::reset_counters() {
    allocations_.store(0);
    frees_.store(0);
    sleeps_.store(0);
    clock_reads_.store(0);
}

void* Host::allocate(std::size_t size) {
    allocations_.fetch_add(1);
    return std::malloc(size);
}

void* Host::reallocate(void* p, std::size_t size) {
    allocations_.fetch_add(1);
    return std::realloc(p, size);
}

void Host::release(void* p) {
    if (p) frees_.fetch_add(1);
    std::free(p);
}

void Host::sleep(std::uint32_t ms) {
    sleeps_.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Host::record_debug_output(const char* text) {
    if (echo_) std::fprintf(stderr, "%s", text);
    std::lock_guard<std::mutex> guard(debug_mutex_);
    debug_.emplace_back(text);
}

bool Host::consume_write_budget() {
    return consume(writes_left_);
}
bool Host::consume_read_budget() {
    return consume(reads_left_);
}

namespace {

std::string normalised(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

} // namespace

std::string narrow(const char16_t* path) {
    std::string out;
    for (; *path; ++path) {
        char16_t c = *path;
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

void Host::set_writable(const std::string& game_relative_path, bool writable) {
    std::string full = normalised(game_dir_ + game_relative_path);
    std::lock_guard<std::mutex> guard(unwritable_mutex_);
    std::erase(unwritable_, full);
    if (!writable) unwritable_.push_back(full);
}

void Host::make_all_writable() {
    std::lock_guard<std::mutex> guard(unwritable_mutex_);
    unwritable_.clear();
}

bool Host::write_refused(const char16_t* path) const {
    std::lock_guard<std::mutex> guard(unwritable_mutex_);
    if (unwritable_.empty() || !path) return false;
    std::string p = normalised(narrow(path));
    for (const std::string& u : unwritable_)
        if (p == u || (p.size() > u.size() && p.compare(0, u.size(), u) == 0 && p[u.size()] == '/'))
            return true;
    return false;
}

GameFolders::GameFolders()
    : slots_(static_cast<std::uint64_t*>(game::reserve_image_memory(game::layout::image_size))) {
    std::memcpy(table_, "MIRLGTB1", 8);
    std::uint32_t version = 1;
    std::memcpy(table_ + 8, &version, 4);
    for (int i = 0; i < 4; ++i) {
        std::uint32_t offset = 8 * std::uint32_t(i + 1);
        std::memcpy(table_ + 0xE4 + 4 * i, &offset, 4);
        slots_[i + 1] = reinterpret_cast<std::uint64_t>(platform_folder_function(i));
    }
}

GameFolders::~GameFolders() {
    game::release_image_memory(slots_, game::layout::image_size);
}

std::uint32_t fake_or_real_thread_id() {
    return t_fake_thread_id ? t_fake_thread_id : Host::real_thread_id();
}

} // namespace sim
