#include "fake_windows.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace mirel::testing {
namespace {

constexpr std::uint32_t our_process = 0x1234;
constexpr std::uint32_t other_process = 0x4321;

std::atomic<std::uint8_t> g_keys[256];
std::atomic<bool> g_in_front{true};
std::atomic<std::uint64_t> g_key_calls{0};
// Loaded on one thread only: the resolution that calls LoadLibraryW runs once.
std::vector<std::pair<std::u16string, const void*>> g_libraries;
std::vector<std::u16string> g_libraries_asked;
std::atomic<int> g_library_load_ms{0};

__attribute__((ms_abi)) const void* fake_load_library_w(const char16_t* name) {
    std::u16string wanted(name);
    g_libraries_asked.push_back(wanted);
    if (int ms = g_library_load_ms.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    for (const auto& [offered, base] : g_libraries)
        if (offered == wanted) return base;
    return nullptr;
}

__attribute__((ms_abi)) std::int16_t fake_get_async_key_state(std::int32_t vk) {
    g_key_calls.fetch_add(1, std::memory_order_relaxed);
    if (vk < 0 || vk > 255) return 0;
    return g_keys[vk].load(std::memory_order_relaxed) ? std::int16_t(0x8000) : 0;
}
__attribute__((ms_abi)) void* fake_get_foreground_window() {
    static int window;
    return &window;
}
__attribute__((ms_abi)) std::uint32_t fake_get_window_thread_process_id(void*,
                                                                        std::uint32_t* process) {
    if (process) *process = g_in_front.load() ? our_process : other_process;
    return 1;
}
__attribute__((ms_abi)) std::uint32_t fake_get_current_process_id() {
    return our_process;
}

std::vector<FakeImage::Export> exports(const std::vector<std::string>& names) {
    std::vector<FakeImage::Export> out;
    for (const auto& name : names) out.push_back({name, ""});
    return out;
}

} // namespace

FakeWindows::FakeWindows() {
    kernel32_ = std::make_unique<FakeImage>(exports(
        {"VirtualAlloc", "VirtualFree", "VirtualProtect", "FlushInstructionCache",
         "GetCurrentProcess", "GetCurrentProcessId", "GetEnvironmentVariableW", "LoadLibraryW"}));
    user32_ = std::make_unique<FakeImage>(
        exports({"GetAsyncKeyState", "GetForegroundWindow", "GetWindowThreadProcessId",
                 "GetWindowLongPtrW", "SetWindowLongPtrW", "CallWindowProcW"}));
    kernel32_->set_jump("GetCurrentProcessId",
                        reinterpret_cast<void*>(&fake_get_current_process_id));
    kernel32_->set_jump("LoadLibraryW", reinterpret_cast<void*>(&fake_load_library_w));
    user32_->set_jump("GetAsyncKeyState", reinterpret_cast<void*>(&fake_get_async_key_state));
    user32_->set_jump("GetForegroundWindow", reinterpret_cast<void*>(&fake_get_foreground_window));
    user32_->set_jump("GetWindowThreadProcessId",
                      reinterpret_cast<void*>(&fake_get_window_thread_process_id));
    process_ = std::make_unique<FakeProcess>();
    process_->add("kernel32.dll", kernel32_->base());
    process_->add("user32.dll", user32_->base());
    release_all_keys();
    set_game_in_front(true);
    reset_counts();
    g_libraries.clear();
    g_libraries_asked.clear();
    g_library_load_ms.store(0);
}

FakeWindows::~FakeWindows() = default;

void FakeWindows::offer_library(const std::u16string& name, const void* base) {
    g_libraries.emplace_back(name, base);
}

const std::vector<std::u16string>& FakeWindows::libraries_asked() const {
    return g_libraries_asked;
}

void FakeWindows::set_library_load_ms(int ms) {
    g_library_load_ms.store(ms);
}

void FakeWindows::set_key(std::uint8_t vk, bool down) {
    g_keys[vk].store(down ? 1 : 0);
}

void FakeWindows::release_all_keys() {
    for (auto& key : g_keys) key.store(0);
}

void FakeWindows::set_game_in_front(bool in_front) {
    g_in_front.store(in_front);
}

std::uint64_t FakeWindows::key_state_calls() const {
    return g_key_calls.load();
}

void FakeWindows::reset_counts() {
    g_key_calls.store(0);
}

} // namespace mirel::testing
