// The game's UI movie store, reached through the entries of one table: loading a movie file
// from memory into a scene, waiting for it, calling functions on its root and removing it.
// The measured build's places for these are not known, so every entry is one the game image
// offers by name; a game without them fails the first load step with its own text.
#pragma once

#include "sys/result.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::engine {

enum class MovieEntry : u8 {
    store,
    store_class,
    manager,
    view,
    loader,
    find,
    has_room,
    ui_size,
    load_file,
    take_slot,
    create_view,
    create_scene,
    is_loading,
    reach_root,
    call_root,
    remove,
    free_slot,
};
inline constexpr usize movie_entry_count = 17;

struct MovieEntryRow {
    MovieEntry entry;
    // Looked up with `game_export`; no row has a measured-build address.
    const char* export_name;
    const char* what;
};
const MovieEntryRow& movie_entry_row(MovieEntry entry);

// Failure texts of the load steps and of readiness, in step order.
namespace movie_text {
inline constexpr Str store_misplaced = "the movie store isn't where this build keeps it";
inline constexpr Str ui_not_up = "the game's UI isn't up yet";
inline constexpr Str scene_exists = "the movie's scene already exists";
inline constexpr Str menu_scene_exists = "the menu scene already exists";
inline constexpr Str store_full = "the game's movie store is full";
inline constexpr Str no_view = "the game has no movie view to take the UI size from yet";
inline constexpr Str loader_not_up = "the game's movie loader isn't up yet";
inline constexpr Str bad_name = "bad movie name";
inline constexpr Str load_refused = "the game couldn't load the movie";
inline constexpr Str no_free_slot = "the movie store had no free slot";
inline constexpr Str out_of_memory = "out of memory";
inline constexpr Str scene_refused = "the game refused the scene";
inline constexpr Str not_ready = "the movie isn't ready yet";
inline constexpr Str too_many = "too many movies";
} // namespace movie_text

// A movie the game holds for this module.
struct GameMovie {
    String name;
    u32 id = 0;
    u64 movie = 0; // the game's movie object
    // Kept from the load, so that a tick's calls do not look the entries up again.
    u64 is_loading = 0;
    u64 reach_root = 0;
    u64 call_root = 0;
};

struct MovieLoad {
    Str name;
    u32 id = 0;
    // A clash moves on to the next id (+0x10000, name "{}_r{}") up to `movie_id_tries` ids.
    bool next_id_on_clash = false;
    i32 depth = 0;
    Str bytes; // the movie file
};
inline constexpr u32 movie_id_tries = 64;
inline constexpr u32 movie_id_step = 0x10000;

// Runs the load steps in order; the error's `what()` is the failure text of the first step
// that failed. A failure after the store gave a slot takes out again what was made.
Result<GameMovie> load_movie(const MovieLoad& load);

enum class Readiness : u8 { loading, ready };
// Loading while the game says so; then whether its root can be reached (failure texts
// `not_ready`, `out_of_memory`).
Result<Readiness> poll_readiness(const GameMovie& movie);

// One argument of a root call.
struct MovieArg {
    enum class Kind : u32 { undefined = 0, string = 1, number = 2, boolean = 3 };
    Kind kind = Kind::undefined;
    u32 unused = 0;
    const char* text = nullptr;
    u64 length = 0;
    double number = 0;

    static MovieArg undefined() { return {}; }
    // The text must be followed by a NUL byte (a `String`'s view is), for a game that reads
    // C strings.
    static MovieArg string(Str s) {
        return {Kind::string, 0, s.data() ? s.data() : "", s.size(), 0};
    }
    static MovieArg number_of(double n) { return {Kind::number, 0, nullptr, 0, n}; }
};
static_assert(sizeof(MovieArg) == 32);

enum class CallOutcome : u8 { taken, refused, not_reachable };
// `function` as the game names it ("root.mirel_set"). With `result` the game fills it with
// what the function returned (undefined when it returned nothing); a string there is the
// game's and stays valid only until the movie's next root call.
CallOutcome call_root(const GameMovie& movie, Str function, const MovieArg* args, u32 count,
                      MovieArg* result = nullptr);

// Every movie this copy loaded, so that unload removes them all.
class MovieShelf {
  public:
    void add(u64 movie) { loaded_.push(movie); }
    // Removes each from the game; the shelf is empty afterwards.
    void remove_all();
    usize size() const { return loaded_.size(); }

  private:
    Vec<u64> loaded_;
};

} // namespace mirel::engine
