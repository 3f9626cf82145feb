#include "engine/movie_store.h"

#include "engine/game_exports.h"
#include "sys/abi.h"
#include "sys/format.h"
#include "sys/link.h"
#include "sys/load.h"
#include "sys/optional.h"
#include "win32/loaded_modules.h"
#include "win32/memory_query.h"

namespace mirel::engine {
namespace {

// The game's side of each entry. Data rows hold the address of a game global; the rest are
// functions of the game.
constexpr MovieEntryRow rows[] = {
    {MovieEntry::store, "mirel_movie_store", "global: the address of the game's movie store"},
    {MovieEntry::store_class, "mirel_movie_store_class",
     "data: the class table a movie store object starts with"},
    {MovieEntry::manager, "mirel_movie_manager",
     "global: the movie manager, 0 until the game's UI is up"},
    {MovieEntry::view, "mirel_movie_view", "global: the current movie view, 0 when there is none"},
    {MovieEntry::loader, "mirel_movie_loader", "global: the loader of movie files, 0 until up"},
    {MovieEntry::find, "mirel_movie_find", "(store, id) -> the movie of that id, or 0"},
    {MovieEntry::has_room, "mirel_movie_has_room", "(store) -> nonzero when a movie fits"},
    {MovieEntry::ui_size, "mirel_movie_ui_size",
     "(view, float* width, float* height) -> nonzero when the size was given"},
    {MovieEntry::load_file, "mirel_movie_load_file",
     "(loader, path, bytes, size) -> the in-memory movie file, or 0 when refused"},
    {MovieEntry::take_slot, "mirel_movie_take_slot",
     "(store, id, name, file) -> the store slot for the movie, or -1"},
    {MovieEntry::create_view, "mirel_movie_create_view",
     "(store, slot, width, height) -> the movie, or 0 when out of memory"},
    {MovieEntry::create_scene, "mirel_movie_create_scene",
     "(movie, name, depth) -> 0 created, 1 exists, 2 out of memory, 3 refused"},
    {MovieEntry::is_loading, "mirel_movie_is_loading", "(movie) -> nonzero while it loads"},
    {MovieEntry::reach_root, "mirel_movie_reach_root",
     "(movie) -> 0 reached, 1 not ready, 2 out of memory"},
    {MovieEntry::call_root, "mirel_movie_call",
     "(movie, function, args, count, result or null) -> 0 taken, 1 refused, 2 not reachable"},
    {MovieEntry::remove, "mirel_movie_remove", "(store, movie): the movie leaves the store"},
    {MovieEntry::free_slot, "mirel_movie_free_slot",
     "(store, slot): a slot no movie view was made for goes back to the store"},
};
static_assert(sizeof(rows) / sizeof(rows[0]) == movie_entry_count);

using FindFn = u64(MIREL_MSABI*)(u64 store, u32 id);
using HasRoomFn = u32(MIREL_MSABI*)(u64 store);
using UiSizeFn = u32(MIREL_MSABI*)(u64 view, float* width, float* height);
using LoadFileFn = u64(MIREL_MSABI*)(u64 loader, const char* path, const void* bytes, u64 size);
using TakeSlotFn = i32(MIREL_MSABI*)(u64 store, u32 id, const char* name, u64 file);
using CreateViewFn = u64(MIREL_MSABI*)(u64 store, i32 slot, float width, float height);
using CreateSceneFn = u32(MIREL_MSABI*)(u64 movie, const char* name, i32 depth);
using IsLoadingFn = u32(MIREL_MSABI*)(u64 movie);
using ReachRootFn = u32(MIREL_MSABI*)(u64 movie);
using CallFn = u32(MIREL_MSABI*)(u64 movie, const char* function, const MovieArg* args, u32 count,
                                 MovieArg* result);
using RemoveFn = void(MIREL_MSABI*)(u64 store, u64 movie);
using FreeSlotFn = void(MIREL_MSABI*)(u64 store, i32 slot);

constexpr u32 scene_exists_answer = 1, scene_out_of_memory_answer = 2;
constexpr u32 root_not_ready_answer = 1;
constexpr u32 call_not_reachable_answer = 2;

u64 entry(MovieEntry e) {
    return game_export(Str::from_cstr(movie_entry_row(e).export_name));
}

template <typename T>
T function(MovieEntry e) {
    return reinterpret_cast<T>(entry(e));
}

constexpr u32 readable_protections = 0x02 | 0x04 | 0x08 | 0x20 | 0x40 | 0x80;
constexpr u32 guard_or_no_cache = 0x100 | 0x200;

// Eight bytes at `address`, when they lie inside the game's image or in committed readable
// memory: an object of another build may point anywhere.
Optional<u64> read_word(u64 address) {
    if (address == 0) return {};
    u64 base = link::game_base();
    u64 size = win32::image_size(reinterpret_cast<const void*>(base));
    if (base && address >= base && address - base <= size && size - (address - base) >= 8)
        return load_at<u64>(address);
    Optional<win32::MemoryRegion> region = win32::query_memory(address);
    if (!region || !region.value().committed) return {};
    const win32::MemoryRegion& r = region.value();
    if (!(r.protection & readable_protections) || (r.protection & guard_or_no_cache)) return {};
    if (address < r.base || address - r.base > r.size || r.size - (address - r.base) < 8) return {};
    return load_at<u64>(address);
}

// The object a game global holds, 0 when the global is missing or holds nothing.
u64 object_at_global(MovieEntry global) {
    Optional<u64> object = read_word(entry(global));
    return object ? object.value() : 0;
}

// The store object, when it starts with the class table this build's store has.
u64 movie_store() {
    u64 store = object_at_global(MovieEntry::store);
    u64 class_table = entry(MovieEntry::store_class);
    if (store == 0 || class_table == 0) return 0;
    Optional<u64> first = read_word(store);
    return first && first.value() == class_table ? store : 0;
}

bool has_nul(Str s) {
    for (char c : s)
        if (c == '\0') return true;
    return false;
}

Error failure(Str text) {
    return Error::failed(text);
}

} // namespace

const MovieEntryRow& movie_entry_row(MovieEntry e) {
    MIREL_CHECK(usize(e) < movie_entry_count && rows[usize(e)].entry == e, "movie entry row");
    return rows[usize(e)];
}

Result<GameMovie> load_movie(const MovieLoad& load) {
    u64 store = movie_store();
    if (store == 0) return failure(movie_text::store_misplaced);
    if (object_at_global(MovieEntry::manager) == 0) return failure(movie_text::ui_not_up);

    auto find = function<FindFn>(MovieEntry::find);
    auto has_room = function<HasRoomFn>(MovieEntry::has_room);
    auto ui_size = function<UiSizeFn>(MovieEntry::ui_size);
    auto load_file = function<LoadFileFn>(MovieEntry::load_file);
    auto take_slot = function<TakeSlotFn>(MovieEntry::take_slot);
    auto create_view = function<CreateViewFn>(MovieEntry::create_view);
    auto create_scene = function<CreateSceneFn>(MovieEntry::create_scene);
    auto remove = function<RemoveFn>(MovieEntry::remove);
    auto free_slot = function<FreeSlotFn>(MovieEntry::free_slot);
    GameMovie movie;
    movie.is_loading = entry(MovieEntry::is_loading);
    movie.reach_root = entry(MovieEntry::reach_root);
    movie.call_root = entry(MovieEntry::call_root);
    // A store without its functions is not the store this module knows how to use.
    if (!find || !has_room || !ui_size || !load_file || !take_slot || !create_view ||
        !create_scene || !movie.is_loading || !movie.reach_root || !movie.call_root || !remove ||
        !free_slot)
        return failure(movie_text::store_misplaced);

    u32 tries = load.next_id_on_clash ? movie_id_tries : 1;
    u32 id = load.id;
    u32 attempt = 0;
    for (; attempt < tries; ++attempt, id += movie_id_step)
        if (find(store, id) == 0) break;
    if (attempt == tries)
        return failure(load.next_id_on_clash ? movie_text::menu_scene_exists
                                             : movie_text::scene_exists);
    movie.id = id;
    movie.name = String(load.name);
    if (attempt > 0) format_into(movie.name, "_r{}", attempt);

    if (!has_room(store)) return failure(movie_text::store_full);
    u64 view = object_at_global(MovieEntry::view);
    float width = 0, height = 0;
    if (view == 0 || !ui_size(view, &width, &height)) return failure(movie_text::no_view);
    u64 loader = object_at_global(MovieEntry::loader);
    if (loader == 0) return failure(movie_text::loader_not_up);
    if (has_nul(movie.name)) return failure(movie_text::bad_name);

    String path;
    format_into(path, "mem://mirel/{:08X}.gfx", id);
    u64 file = load_file(loader, path.c_str(), load.bytes.data(), load.bytes.size());
    if (file == 0) return failure(movie_text::load_refused);
    i32 slot = take_slot(store, id, movie.name.c_str(), file);
    if (slot < 0) return failure(movie_text::no_free_slot);
    // From here on a failure is on no shelf, so unload would never take it out of the game.
    movie.movie = create_view(store, slot, width, height);
    if (movie.movie == 0) {
        free_slot(store, slot);
        return failure(movie_text::out_of_memory);
    }
    u32 scene = create_scene(movie.movie, movie.name.c_str(), load.depth);
    if (scene == 0) return movie;
    remove(store, movie.movie);
    switch (scene) {
    case scene_exists_answer:
        return failure(movie_text::scene_exists);
    case scene_out_of_memory_answer:
        return failure(movie_text::out_of_memory);
    default:
        return failure(movie_text::scene_refused);
    }
}

Result<Readiness> poll_readiness(const GameMovie& movie) {
    if (reinterpret_cast<IsLoadingFn>(movie.is_loading)(movie.movie)) return Readiness::loading;
    u32 answer = reinterpret_cast<ReachRootFn>(movie.reach_root)(movie.movie);
    if (answer == 0) return Readiness::ready;
    return failure(answer == root_not_ready_answer ? movie_text::not_ready
                                                   : movie_text::out_of_memory);
}

CallOutcome call_root(const GameMovie& movie, Str function, const MovieArg* args, u32 count,
                      MovieArg* result) {
    // The game takes the function's name as a C string; names are ours and short.
    char name[64];
    if (function.size() >= sizeof(name) || has_nul(function)) return CallOutcome::refused;
    for (usize i = 0; i < function.size(); ++i) name[i] = function[i];
    name[function.size()] = '\0';
    if (result) *result = MovieArg::undefined();
    u32 answer = reinterpret_cast<CallFn>(movie.call_root)(movie.movie, name, args, count, result);
    if (answer == 0) return CallOutcome::taken;
    return answer == call_not_reachable_answer ? CallOutcome::not_reachable : CallOutcome::refused;
}

void MovieShelf::remove_all() {
    u64 store = movie_store();
    auto remove = function<RemoveFn>(MovieEntry::remove);
    if (store && remove)
        for (u64 movie : loaded_) remove(store, movie);
    loaded_.clear();
}

} // namespace mirel::engine
