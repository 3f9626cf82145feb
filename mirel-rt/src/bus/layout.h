// The shared bus block as every framework mod in the process lays it out. Mods built at other
// times read these fields, so offsets, widths and limits never change.
#pragma once

#include "sys/abi.h"

namespace mirel::bus {

// The magics are their eight ASCII bytes read as a little-endian word.
inline constexpr u64 bus_magic = 0x315355424C52494Dull;       // "MIRLBUS1"
inline constexpr u64 prompt_magic = 0x314D52504C52494Dull;    // "MIRLPRM1"
inline constexpr u64 held_keys_magic = 0x314D48434C52494Dull; // "MIRLCHM1"
inline constexpr u32 layout_version = 1;
inline constexpr u32 block_size = 0x40000;
inline constexpr u64 first_event = 1;

inline constexpr usize slot_count = 64;
inline constexpr usize export_count = 512;
inline constexpr usize event_count = 256;
inline constexpr usize prompt_count = 16;

inline constexpr usize name_width = 48;
inline constexpr usize version_width = 16;
inline constexpr usize value_width = 120;
inline constexpr usize payload_width = 448;

// A slot counts as alive while its heartbeat is younger than this.
inline constexpr u64 alive_ms = 5000;

struct Header {
    u64 magic;
    u32 version;
    u32 size;
    u64 lock;
    u32 ready;
    u32 reserved_1c;
    u64 event_head;
    u64 controls_held_until;
    u64 forwarded_pad; // writer's time in ms * 65536 + button mask
    u64 reserved_38;
};

struct Slot {
    char name[name_width];
    u32 generation; // 0: free
    u32 reserved_34;
    u64 heartbeat;
    u64 entry;
    char version[version_width];
};

struct ExportEntry {
    u16 owner; // slot index + 1; 0: free
    u8 kind;
    u8 reserved_03[5];
    char name[name_width];
    char value[value_width];
};

struct EventEntry {
    u64 sequence;
    u16 sender; // slot index + 1
    u16 payload_length;
    u32 reserved_0c;
    char name[name_width];
    u8 payload[payload_width];
};

struct PromptRecord {
    u16 owner;
    u8 kind;
    u8 reserved_03[5];
    u64 until;
    u8 data[72];
};

struct HeldKeys {
    u64 keys[4];
    u64 added_at;
    u8 unused[24];
};

struct Block {
    Header header;
    Slot slots[slot_count];
    ExportEntry exports[export_count];
    EventEntry events[event_count];
    u8 reserved_37640[0x3E000 - 0x37640];
    u64 prompt_magic;
    PromptRecord prompts[prompt_count];
    u8 reserved_3e588[0x3E800 - 0x3E588];
    u64 held_keys_magic;
    u8 reserved_3e808[56];
    HeldKeys held_keys[slot_count];
    u8 reserved_3f840[0x40000 - 0x3F840];
};

static_assert(sizeof(Header) == 0x40);
static_assert(sizeof(Slot) == 88);
static_assert(sizeof(ExportEntry) == 176);
static_assert(sizeof(EventEntry) == 512);
static_assert(sizeof(PromptRecord) == 88);
static_assert(sizeof(HeldKeys) == 64);
static_assert(__builtin_offsetof(Block, slots) == 0x40);
static_assert(__builtin_offsetof(Block, exports) == 0x1640);
static_assert(__builtin_offsetof(Block, events) == 0x17640);
static_assert(__builtin_offsetof(Block, prompt_magic) == 0x3E000);
static_assert(__builtin_offsetof(Block, held_keys_magic) == 0x3E800);
static_assert(__builtin_offsetof(Block, held_keys) == 0x3E840);
static_assert(sizeof(Block) == block_size);

// Fields other mods write outside the bus lock are read and written whole, atomically.
inline u64 load(const u64& field) {
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}
inline void store(u64& field, u64 value) {
    __atomic_store_n(&field, value, __ATOMIC_RELEASE);
}
inline u32 load(const u32& field) {
    return __atomic_load_n(&field, __ATOMIC_ACQUIRE);
}
inline void store(u32& field, u32 value) {
    __atomic_store_n(&field, value, __ATOMIC_RELEASE);
}

// A heartbeat of 0 is "never" (a slot whose owner unloaded); one later than our clock is fresh.
inline bool alive(u64 heartbeat, u64 now) {
    return heartbeat != 0 && (heartbeat >= now || now - heartbeat < alive_ms);
}

} // namespace mirel::bus
