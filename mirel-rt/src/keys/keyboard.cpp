#include "keys/keyboard.h"

#include "engine/fixed_build.h"
#include "keys/names.h"
#include "win32/windows_functions.h"

namespace mirel::keys {
namespace {

// The game may switch tables while we copy; past this many copies the last one is used.
constexpr u32 max_table_copies = 4;

u32 read_index(u64 address) {
    return __atomic_load_n(reinterpret_cast<const u32*>(address), __ATOMIC_ACQUIRE);
}

void ask_windows(u8 snapshot[snapshot_size], const win32::WindowsFunctions& windows, u8 vk) {
    if (windows.get_async_key_state(vk) < 0) snapshot[vk] = 0x80;
}

bool any_down(const u8 snapshot[snapshot_size], const Vec<u8>& keys) {
    for (u8 vk : keys)
        if (snapshot[vk] & 0x80) return true;
    return false;
}

} // namespace

void read_game_key_table(u8 snapshot[snapshot_size]) {
    __builtin_memset(snapshot, 0, snapshot_size);
    u64 tables = engine::fixed_address(engine::fixed::key_tables);
    u64 index_at = engine::fixed_address(engine::fixed::key_table_index);
    if (!tables || !index_at) return;
    u8 copy[2 * snapshot_size];
    u32 index = read_index(index_at);
    for (u32 copies = 1;; ++copies) {
        __builtin_memcpy(copy, reinterpret_cast<const void*>(tables), sizeof(copy));
        u32 again = read_index(index_at);
        bool settled = again == index;
        index = again;
        if (settled || copies == max_table_copies) break;
    }
    __builtin_memcpy(snapshot, copy + snapshot_size * (index & 1), snapshot_size);
}

void read_whole_keyboard(u8 snapshot[snapshot_size]) {
    const win32::WindowsFunctions* windows = win32::windows_functions();
    if (!windows || !win32::game_window_is_foreground()) {
        read_game_key_table(snapshot);
        return;
    }
    __builtin_memset(snapshot, 0, snapshot_size);
    for (u32 vk = 8; vk <= 254; ++vk) ask_windows(snapshot, *windows, u8(vk));
}

void read_keyboard_keys(u8 snapshot[snapshot_size], const Vec<u8>& bound) {
    const win32::WindowsFunctions* windows = win32::windows_functions();
    if (!windows || !win32::game_window_is_foreground()) {
        read_game_key_table(snapshot);
        return;
    }
    __builtin_memset(snapshot, 0, snapshot_size);
    const u8* table = table_virtual_keys();
    for (usize i = 0; i < key_count; ++i) ask_windows(snapshot, *windows, table[i]);
    // A binding on a modifier watches its left and right codes, which the table lacks.
    for (u8 vk : bound)
        if (!in_key_table(vk)) ask_windows(snapshot, *windows, vk);
    if (!any_down(snapshot, bound)) return;
    // Rare (a bound key is down), so a plain scan is enough to skip codes asked already.
    for (const u8* group : {shift_codes, ctrl_codes, alt_codes})
        for (usize i = 0; i < 3; ++i)
            if (!in_key_table(group[i]) && !bound.contains(group[i]))
                ask_windows(snapshot, *windows, group[i]);
}

} // namespace mirel::keys
