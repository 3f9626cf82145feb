// The stand-in game's UI movie store: the store object and its class table, the movie
// manager, the movie view that gives the interface size, the loader of movie files, the
// movies with their slots and scenes, and the root functions called on them. Tests turn the
// knobs to make each step of a load fail, and read back every root call a movie ran.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim::game {

struct MovieValue {
    enum class Kind { undefined, string, number, boolean };
    Kind kind = Kind::undefined;
    std::string text;
    double number = 0;
};

struct MovieCall {
    std::string movie_name;
    std::uint32_t movie_id = 0;
    std::string function; // e.g. "root.mirel_set"
    std::vector<MovieValue> args;
};

// How a root call ends: the movie ran it, refused it, or was not there to take it.
enum class CallAnswer : std::uint32_t { taken = 0, refused = 1, not_reachable = 2 };
// How creating a scene ends.
enum class SceneAnswer : std::uint32_t { created = 0, exists = 1, out_of_memory = 2, refused = 3 };
// How reaching a loaded movie's root ends.
enum class RootAnswer : std::uint32_t { reached = 0, not_ready = 1, out_of_memory = 2 };

struct MovieScene {
    std::string name;
    std::int32_t depth = 0;
};

struct Movie {
    std::uint32_t id = 0;
    std::string name;
    std::string path;      // the in-memory file it was loaded from
    std::size_t bytes = 0; // the file's size
    std::int32_t slot = -1;
    float width = 0, height = 0; // the movie view's size
    std::vector<MovieScene> scenes;
    int loading_polls_left = 0; // readiness queries still answered "loading"
    std::uint64_t handle = 0;   // the address the module holds it by
};

class MovieStore {
  public:
    MovieStore();
    MovieStore(const MovieStore&) = delete;
    MovieStore& operator=(const MovieStore&) = delete;

    // Every root call a movie ran, in order (refused and unreachable calls are only counted).
    const std::vector<MovieCall>& calls() const { return calls_; }
    // Calls of `function` on the movie named `movie_name`.
    std::vector<const MovieCall*> calls_to(const std::string& movie_name,
                                           const std::string& function) const;
    // The last "root.mirel_set" the movie named `movie_name` ran, or null.
    const MovieCall* latest_set(const std::string& movie_name) const;
    void clear_calls() { calls_.clear(); }
    int refused_calls = 0;
    int unreachable_calls = 0;

    // Movies now in the store, by id; removed ones are gone from here.
    const std::map<std::uint32_t, Movie>& movies() const { return movies_; }
    const Movie* movie_named(const std::string& name) const;
    // Ids of every movie ever removed, in order.
    std::vector<std::uint32_t> removed;

    // Knobs. The first four change what the game's globals hold.
    void set_store_in_place(bool in_place); // false: the store object has another class table
    void set_ui_up(bool up);                // false: no movie manager
    void set_view_present(bool present);    // false: no movie view to take the size from
    void set_loader_up(bool up);            // false: no movie loader
    // Ids that some other part of the game already holds.
    std::set<std::uint32_t> foreign_ids;
    // How many more movies fit (the store is full at 0).
    int room = 64;
    bool loader_refuses = false;
    bool no_free_slot = false;
    bool view_out_of_memory = false;
    SceneAnswer scene_answer = SceneAnswer::created;
    RootAnswer root_answer = RootAnswer::reached;
    // Readiness queries a new movie answers with "still loading".
    int loading_polls = 2;
    float ui_width = 1920, ui_height = 1080;
    // What the next root calls answer, by function name ("root.mirel_set"); absent: taken.
    std::map<std::string, CallAnswer> answer;
    // Every call of the store's entry functions, by entry name, for the tests of call order;
    // root calls as "call root.mirel_set".
    std::vector<std::string> entry_calls;

    // The speech movie's functions answer as it does: "root.speech_frame" reads the frame text
    // and answers the number of items in it, or -1 when a line is malformed (what is wrong
    // goes to `speech_error_text` and to `frame_problems`); "root.speech_error" answers
    // `speech_error_text`, "root.speech_stage" `speech_stage_text`.
    std::optional<double> speech_frame_answer; // answered instead of the count
    std::string speech_error_text;
    std::string speech_stage_text = "stage ready";
    std::vector<std::string> frame_problems;
    // The text of the latest "root.speech_frame" taken, none before the first.
    std::optional<std::string> latest_speech_frame() const;
    int speech_frames_taken() const;

    // The game's side of the entry functions, called through the exported thunks.
    std::uint64_t find(std::uint32_t id);
    bool has_room();
    bool ui_size(float* width, float* height);
    std::uint64_t load_file(const char* path, const void* bytes, std::uint64_t size);
    std::int32_t take_slot(std::uint32_t id, const char* name, std::uint64_t file);
    std::uint64_t create_view(std::int32_t slot, float width, float height);
    SceneAnswer create_scene(std::uint64_t movie, const char* name, std::int32_t depth);
    bool is_loading(std::uint64_t movie);
    RootAnswer reach_root(std::uint64_t movie);
    // `result`, when not null, gets what the function returned (the module's argument record).
    CallAnswer call(std::uint64_t movie, const char* function, const void* args,
                    std::uint32_t count, void* result = nullptr);
    void remove(std::uint64_t movie);
    // False when the slot is not taken or a movie view was made for it (that one is removed).
    bool free_slot(std::int32_t slot);

    // Where the image keeps the store's globals and objects; set once by the image.
    struct Places {
        std::uint64_t* store_global = nullptr;
        std::uint64_t* manager_global = nullptr;
        std::uint64_t* view_global = nullptr;
        std::uint64_t* loader_global = nullptr;
        std::uint64_t store_object = 0; // its first 8 bytes are its class table's address
        std::uint64_t class_table = 0;
        std::uint64_t manager = 0, view = 0, loader = 0;
    };
    void place(const Places& places);
    const Places& places() const { return places_; }

  private:
    Movie* movie_at(std::uint64_t handle);

    Places places_;
    std::map<std::uint32_t, Movie> movies_;
    std::vector<MovieCall> calls_;
    // Files the loader accepted and no slot has taken yet: handle -> (path, size).
    std::map<std::uint64_t, std::pair<std::string, std::size_t>> files_;
    std::uint64_t next_handle_ = 0x10;
    std::set<std::int32_t> slots_;
    // A text result stays the game's until the next root call.
    std::string result_text_;

    void answer_speech(const MovieCall& call, void* result);
};

// Whether `bytes` are a movie file the game's loader takes: "GFX" (plain) or "CFX"
// (compressed) followed by format version 10.
bool is_movie_file(const void* bytes, std::uint64_t size);

// The latest "root.mirel_set" as text lines: the title, the search field when there is one,
// one line per row (the selected one marked "> "), the help text, and the position.
std::vector<std::string> draw_menu(const MovieCall& set_call);

} // namespace sim::game
