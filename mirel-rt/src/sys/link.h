// The link table and game table shared with the host, and calls of the host's services.
#pragma once

#include "sys/abi.h"
#include "sys/str.h"

namespace mirel {

// Service slots hold the address of a cell that holds the function's address.
enum class Service : u32 {
    Allocate = 0x030,
    Free = 0x038,
    Reallocate = 0x040,
    Abort = 0x048,
    Memcpy = 0x050,
    Memmove = 0x058,
    Memset = 0x060,
    Memcmp = 0x068,
    FrameHandler = 0x070,
    GetCurrentThreadId = 0x080,
    Sleep = 0x088,
    Lock = 0x090,
    Unlock = 0x098,
    QueryPerformanceCounter = 0x0A0,
    QueryPerformanceFrequency = 0x0A8,
    OutputDebugStringA = 0x0B0,
    CreateFileW = 0x0B8,
    ReadFile = 0x0C0,
    WriteFile = 0x0C8,
    FlushFileBuffers = 0x0D0,
    CloseHandle = 0x0D8,
    GetModuleFileNameW = 0x0E0,
};

inline constexpr u64 link_magic = 0x314B4E4C4C52494Dull; // "MIRLLNK1"
inline constexpr u32 link_version = 2;
inline constexpr u64 game_table_magic = 0x314254474C52494Dull; // "MIRLGTB1"
inline constexpr u32 game_table_version = 1;
inline constexpr usize host_config_size = 4096;
inline constexpr u32 measured_build_stamp = 0x6AF783D4;

struct LinkTable {
    u64 magic;
    u32 version;
    u32 ready;
    u64 game_base;
    u64 game_input;
    u64 unused_20;
    u32 build_stamp;
    u32 mod_position;
    u64 slots[23]; // 0x030 to 0x0E0
    char host_config[host_config_size];
};
static_assert(sizeof(LinkTable) == 0x10E8);
static_assert(__builtin_offsetof(LinkTable, slots) == 0x030);
static_assert(__builtin_offsetof(LinkTable, host_config) == 0x0E8);

struct GameTable {
    u64 magic;
    u32 version;
    u32 unused_0c[3];
    u32 code_start;
    u32 code_end;
    u32 function_table;
    u32 function_count;
    u8 unused_28[0xE4 - 0x28];
    u32 import_slots[12];
};
static_assert(__builtin_offsetof(GameTable, code_start) == 0x18);
static_assert(__builtin_offsetof(GameTable, import_slots) == 0xE4);

using Handle = void*;
// INVALID_HANDLE_VALUE, as a number: a pointer constant would need a run-time initialiser.
inline constexpr usize invalid_handle_value = ~usize{0};
inline bool handle_opened(Handle h) {
    return h != nullptr && reinterpret_cast<usize>(h) != invalid_handle_value;
}

namespace link {

// What this copy knows of its two host tables: where its link table is (recorded at the first
// entry) and which game table it accepted. Both are written by whichever thread enters first
// and read by every caller of the entry points, so they are accessed atomically.
class LinkState {
  public:
    LinkTable* table() const { return __atomic_load_n(&table_, __ATOMIC_ACQUIRE); }
    void record(LinkTable* table) { __atomic_store_n(&table_, table, __ATOMIC_RELEASE); }
    const GameTable* game_table() const { return __atomic_load_n(&game_table_, __ATOMIC_ACQUIRE); }
    void accept_game_table(const GameTable* table) {
        __atomic_store_n(&game_table_, table, __ATOMIC_RELEASE);
    }

  private:
    LinkTable* table_ = nullptr;
    const GameTable* game_table_ = nullptr;
};

// The module's own link table, recorded at its first entry; null before.
LinkTable* table();
void record(LinkTable* table);
// Recorded, magic intact and ready word set: only then may services be used.
bool ok();

// Accepts the exported game table pointer when it names a valid table; an accepted table
// stays in use even if the exported slot changes later.
void check_game_table(u64 exported);
const GameTable* game_table();

// The module's place among the mods the host loads, from the link table's word: the index
// in its low half, the count in its high half.
struct ModPosition {
    u32 index = 0;
    u32 count = 0; // 0: a host that does not say, which has only this mod

    static constexpr ModPosition unpack(u32 word) { return ModPosition{word & 0xFFFF, word >> 16}; }
    u32 mods() const { return count ? count : 1; }
    bool alone() const { return count <= 1; }
};

u64 game_base();
u32 build_stamp();
ModPosition mod_position();
Str host_config();

// The function address behind a service slot, or null when the slot or its cell is empty.
void* service(Service slot);

// Typed calls of the services the module uses directly.
u32 current_thread_id();
void sleep_ms(u32 ms);
void lock(u64* word);
void unlock(u64* word);
i64 performance_counter();
i64 performance_frequency();
void debug_output(const char* text);
[[noreturn]] void abort_process();
Handle create_file(const char16_t* path, u32 access, u32 share, u32 disposition, u32 flags);
bool read_file(Handle file, void* buffer, u32 size, u32* done);
bool write_file(Handle file, const void* buffer, u32 size, u32* done);
bool flush_file(Handle file);
void close_handle(Handle file);
u32 module_file_name(char16_t* buffer, u32 size);

} // namespace link

// Holds a host lock word for one scope.
class LockGuard {
  public:
    explicit LockGuard(u64* word) : word_(word) { link::lock(word_); }
    ~LockGuard() { link::unlock(word_); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

  private:
    u64* word_;
};

} // namespace mirel

// The exported data of the module.
MIREL_EXPORT mirel::LinkTable MIREL_LINK;
MIREL_EXPORT mirel::u64 MIREL_GAME_TABLE;
