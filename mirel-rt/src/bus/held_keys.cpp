/*
 * Keeps held keys as a set of 256 bits, one per virtual-key code, spread over four 64-bit words.
 * Firing a hotkey adds its keys, and a later keyboard snapshot removes those that are up. Both
 * sides change the shared words with atomic operations instead of taking the bus lock.
 */
#include "bus/held_keys.h"

namespace mirel::bus {
namespace {

constexpr u8 shift_group[] = {0x10, 0xA0, 0xA1};
constexpr u8 ctrl_group[] = {0x11, 0xA2, 0xA3};
constexpr u8 alt_group[] = {0x12, 0xA4, 0xA5};

const u8* group_of(u8 code) {
    for (const u8* group : {shift_group, ctrl_group, alt_group})
        for (usize i = 0; i < 3; ++i)
            if (group[i] == code) return group;
    return nullptr;
}

void set(u64 (&bits)[4], u8 code) {
    // Code 0xA2 is 162, which lands in word 2 at bit 34.
    bits[code / 64] |= u64{1} << (code % 64);
}

void add_key(u64 (&bits)[4], u8 code) {
    if (const u8* group = group_of(code)) {
        // The hotkey does not say which side was pressed, so the general, left and right codes are
        // all marked.
        for (usize i = 0; i < 3; ++i) set(bits, group[i]);
    } else {
        set(bits, code);
    }
}

bool down(const u8 snapshot[256], u8 code) {
    if (const u8* group = group_of(code)) {
        for (usize i = 0; i < 3; ++i)
            if (snapshot[group[i]] & 0x80) return true;
        return false;
    }
    // The high bit of a snapshot byte means the key is down; the lower bits are ignored.
    return (snapshot[code] & 0x80) != 0;
}

} // namespace

void hold_hotkey_keys(HeldKeys& record, const Hotkey& hotkey, u64 now) {
    u64 bits[4] = {};
    add_key(bits, keys::virtual_key(hotkey.key));
    if (hotkey.ctrl) add_key(bits, 0x11);
    if (hotkey.shift) add_key(bits, 0x10);
    if (hotkey.alt) add_key(bits, 0x12);
    for (usize i = 0; i < 4; ++i)
        if (bits[i]) __atomic_fetch_or(&record.keys[i], bits[i], __ATOMIC_ACQ_REL);
    store(record.added_at, now);
}

void release_keys_up(HeldKeys& record, const u8 snapshot[256]) {
    for (usize word = 0; word < 4; ++word) {
        u64 held = __atomic_load_n(&record.keys[word], __ATOMIC_ACQUIRE);
        if (!held) continue;
        u64 up = 0;
        // `rest &= rest - 1` drops the lowest set bit, so the loop runs once per held key.
        for (u64 rest = held; rest; rest &= rest - 1) {
            u32 bit = u32(__builtin_ctzll(rest));
            if (!down(snapshot, u8(word * 64 + bit))) up |= u64{1} << bit;
        }
        // Only the bits found up are cleared, so other keys added since the load are kept.
        if (up) __atomic_fetch_and(&record.keys[word], ~up, __ATOMIC_ACQ_REL);
    }
}

} // namespace mirel::bus
