/*
 * Gives the rest of the module typed access to the host: plain fields of the link table and calls
 * through its service slots. The table pointer lives in the shared runtime state, so record() has
 * to run before the accessors give more than their empty defaults. A call goes from its wrapper
 * through slot_fn() to service(), which looks the address up afresh each time. Most wrappers go
 * through required() and are fatal on an empty slot, while debug output and abort tolerate one.
 */
#include "sys/link.h"

#include "state/rt_state.h"
#include "sys/fatal.h"
#include "sys/str.h"

// The host fills the table after mapping the image; only magic and version are in the file.
alignas(4096) constinit mirel::LinkTable MIREL_LINK = {
    mirel::link_magic, mirel::link_version, 0, 0, 0, 0, 0, 0, {}, {}};
constinit mirel::u64 MIREL_GAME_TABLE = 0;

namespace mirel::link {
namespace {

// The cast is unchecked: Fn must match the host function's signature and its calling convention,
// which is why the callers spell out MIREL_MSABI.
template <typename Fn>
Fn slot_fn(Service slot) {
    return reinterpret_cast<Fn>(service(slot));
}

// By slot, 0x030 to 0x0E0; constant texts, as the fatal line is built without allocating.
constexpr const char* missing_reasons[23] = {
    "empty service slot: allocate",
    "empty service slot: free",
    "empty service slot: reallocate",
    "empty service slot: abort",
    "empty service slot: memcpy",
    "empty service slot: memmove",
    "empty service slot: memset",
    "empty service slot: memcmp",
    "empty service slot: frame handler",
    "empty service slot: 0x078",
    "empty service slot: GetCurrentThreadId",
    "empty service slot: Sleep",
    "empty service slot: lock",
    "empty service slot: unlock",
    "empty service slot: QueryPerformanceCounter",
    "empty service slot: QueryPerformanceFrequency",
    "empty service slot: OutputDebugStringA",
    "empty service slot: CreateFileW",
    "empty service slot: ReadFile",
    "empty service slot: WriteFile",
    "empty service slot: FlushFileBuffers",
    "empty service slot: CloseHandle",
    "empty service slot: GetModuleFileNameW",
};
// The texts are indexed by slot offset, so there must be one for each 8-byte step, even for 0x078,
// which Service does not name: (0x0E0 - 0x030) / 8 + 1 = 23.
static_assert(sizeof(missing_reasons) / sizeof(missing_reasons[0]) ==
              (u32(Service::GetModuleFileNameW) - u32(Service::Allocate)) / 8 + 1);

// A host that sets the ready word promises every slot; a hole is a broken host.
template <typename Fn>
Fn required(Service slot) {
    // Without a recorded table service() also gives null, so a call made too early ends here with
    // the same text as a hole. CloseHandle, 0x0D8, picks text (0x0D8 - 0x030) / 8 = 21.
    Fn fn = slot_fn<Fn>(slot);
    if (!fn) [[unlikely]]
        MIREL_FATAL(missing_reasons[(u32(slot) - u32(Service::Allocate)) / 8]);
    return fn;
}

} // namespace

LinkTable* linked() {
    return rt_state().link.table();
}

LinkTable* table() {
    return linked();
}
void record(LinkTable* table) {
    rt_state().link.record(table);
}

// The acquire load of the ready word pairs with a release store by the host, making what was
// written before it visible here. The other accessors test only that a table is recorded, so
// callers must ask this first.
bool ok() {
    LinkTable* t = linked();
    return t && __atomic_load_n(&t->magic, __ATOMIC_ACQUIRE) == link_magic &&
           __atomic_load_n(&t->ready, __ATOMIC_ACQUIRE) != 0;
}

// Zero means nothing was exported. A table with the wrong magic or version is ignored and leaves
// an earlier accepted one in place.
void check_game_table(u64 exported) {
    if (exported == 0) return;
    const auto* table = reinterpret_cast<const GameTable*>(exported);
    if (table->magic == game_table_magic && table->version == game_table_version)
        rt_state().link.accept_game_table(table);
}

const GameTable* game_table() {
    return rt_state().link.game_table();
}
u64 game_base() {
    LinkTable* t = linked();
    return t ? t->game_base : 0;
}
u32 build_stamp() {
    LinkTable* t = linked();
    return t ? t->build_stamp : 0;
}
// With no table the word counts as 0, giving index 0 and count 0, which mods() reports as one mod.
// A word of 0x00030001 is index 1 of 3.
ModPosition mod_position() {
    LinkTable* t = linked();
    return ModPosition::unpack(t ? t->mod_position : 0);
}

Str host_config() {
    LinkTable* t = linked();
    if (!t) return Str();
    // The bound comes first, so text that fills all 4096 bytes without a NUL ends at the field's
    // edge.
    usize n = 0;
    while (n < host_config_size && t->host_config[n]) ++n;
    return Str(t->host_config, n);
}

// Two steps: the slot gives the cell's address, the cell gives the function's. Sleep, 0x088, is
// slots[11]. The cell may itself hold null, so callers must test the result.
void* service(Service slot) {
    LinkTable* t = linked();
    if (!t) return nullptr;
    u64 cell = t->slots[(u32(slot) - 0x30) / 8];
    if (!cell) return nullptr;
    return *reinterpret_cast<void* const*>(cell);
}

u32 current_thread_id() {
    return required<u32(MIREL_MSABI*)()>(Service::GetCurrentThreadId)();
}
void sleep_ms(u32 ms) {
    required<void(MIREL_MSABI*)(u32)>(Service::Sleep)(ms);
}
void lock(u64* word) {
    required<void(MIREL_MSABI*)(u64*)>(Service::Lock)(word);
}
void unlock(u64* word) {
    required<void(MIREL_MSABI*)(u64*)>(Service::Unlock)(word);
}

i64 performance_counter() {
    // The call's own result is dropped; starting from 0 gives a defined value if the host writes
    // nothing.
    i64 value = 0;
    required<i32(MIREL_MSABI*)(i64*)>(Service::QueryPerformanceCounter)(&value);
    return value;
}
i64 performance_frequency() {
    i64 value = 0;
    required<i32(MIREL_MSABI*)(i64*)>(Service::QueryPerformanceFrequency)(&value);
    return value;
}

void debug_output(const char* text) {
    if (auto fn = slot_fn<void(MIREL_MSABI*)(const char*)>(Service::OutputDebugStringA)) fn(text);
}

// Loops for good when the slot is empty or the host's function returns, since the declaration
// promises not to return.
void abort_process() {
    if (auto fn = slot_fn<void(MIREL_MSABI*)()>(Service::Abort)) fn();
    for (;;) __builtin_ia32_pause();
}

// The two null arguments are the security attributes and the template file. CreateFileW reports
// failure as INVALID_HANDLE_VALUE, not null, so test the result with handle_opened().
Handle create_file(const char16_t* path, u32 access, u32 share, u32 disposition, u32 flags) {
    using Fn = Handle(MIREL_MSABI*)(const char16_t*, u32, u32, void*, u32, u32, void*);
    return required<Fn>(Service::CreateFileW)(path, access, share, nullptr, disposition, flags,
                                              nullptr);
}
// At the end of a file ReadFile succeeds with `*done` at 0, so true alone does not mean that bytes
// arrived.
bool read_file(Handle file, void* buffer, u32 size, u32* done) {
    using Fn = i32(MIREL_MSABI*)(Handle, void*, u32, u32*, void*);
    return required<Fn>(Service::ReadFile)(file, buffer, size, done, nullptr) != 0;
}
bool write_file(Handle file, const void* buffer, u32 size, u32* done) {
    using Fn = i32(MIREL_MSABI*)(Handle, const void*, u32, u32*, void*);
    return required<Fn>(Service::WriteFile)(file, buffer, size, done, nullptr) != 0;
}
bool flush_file(Handle file) {
    return required<i32(MIREL_MSABI*)(Handle)>(Service::FlushFileBuffers)(file) != 0;
}
void close_handle(Handle file) {
    required<i32(MIREL_MSABI*)(Handle)>(Service::CloseHandle)(file);
}
u32 module_file_name(char16_t* buffer, u32 size) {
    using Fn = u32(MIREL_MSABI*)(void*, char16_t*, u32);
    return required<Fn>(Service::GetModuleFileNameW)(nullptr, buffer, size);
}

} // namespace mirel::link
