#include "game/movie_exports.h"

#include "game/exported_calls.h"
#include "game/natives.h"

#include <cstdint>
#include <string>

namespace sim::game {
namespace {

// The store, when `object` is the one the module should have found; anything else is a fault
// of the module's, recorded for the test to fail on.
MovieStore* store_for(std::uint64_t object, const char* entry) {
    GameModel* model = current_model();
    if (!model) return nullptr;
    MovieStore& store = model->movie_store;
    if (object != store.places().store_object) {
        model->protocol_error(std::string("movie ") + entry + ": not the movie store");
        return nullptr;
    }
    return &store;
}

MovieStore* any_store() {
    GameModel* model = current_model();
    return model ? &model->movie_store : nullptr;
}

void complain(const std::string& what) {
    if (GameModel* model = current_model()) model->protocol_error("movie " + what);
}

SIM_MSABI std::uint64_t find(std::uint64_t object, std::uint32_t id) {
    MovieStore* s = store_for(object, "find");
    return s ? s->find(id) : 0;
}

SIM_MSABI std::uint32_t has_room(std::uint64_t object) {
    MovieStore* s = store_for(object, "has_room");
    return s && s->has_room() ? 1 : 0;
}

SIM_MSABI std::uint32_t ui_size(std::uint64_t view, float* width, float* height) {
    MovieStore* s = any_store();
    if (!s) return 0;
    if (view != s->places().view) complain("ui_size: not the movie view");
    return s->ui_size(width, height) ? 1 : 0;
}

SIM_MSABI std::uint64_t load_file(std::uint64_t loader, const char* path, const void* bytes,
                                  std::uint64_t size) {
    MovieStore* s = any_store();
    if (!s) return 0;
    if (loader != s->places().loader) complain("load_file: not the movie loader");
    return s->load_file(path, bytes, size);
}

SIM_MSABI std::int32_t take_slot(std::uint64_t object, std::uint32_t id, const char* name,
                                 std::uint64_t file) {
    MovieStore* s = store_for(object, "take_slot");
    return s ? s->take_slot(id, name, file) : -1;
}

SIM_MSABI std::uint64_t create_view(std::uint64_t object, std::int32_t slot, float width,
                                    float height) {
    MovieStore* s = store_for(object, "create_view");
    return s ? s->create_view(slot, width, height) : 0;
}

SIM_MSABI std::uint32_t create_scene(std::uint64_t movie, const char* name, std::int32_t depth) {
    MovieStore* s = any_store();
    return s ? std::uint32_t(s->create_scene(movie, name, depth)) : 3;
}

SIM_MSABI std::uint32_t is_loading(std::uint64_t movie) {
    MovieStore* s = any_store();
    return s && s->is_loading(movie) ? 1 : 0;
}

SIM_MSABI std::uint32_t reach_root(std::uint64_t movie) {
    MovieStore* s = any_store();
    return s ? std::uint32_t(s->reach_root(movie)) : 1;
}

// One argument as the module hands it over (kind 1 is a string).
struct WireArgument {
    std::uint32_t kind;
    std::uint32_t unused;
    const char* text;
    std::uint64_t length;
    double number;
};

// The menu movie's root functions and how many arguments each takes.
int expected_count(const std::string& function) {
    if (function == "root.mirel_set") return 8;
    if (function == "root.mirel_hide") return 0;
    if (function == "root.mirel_images") return 1;
    if (function == "root.speech_frame") return 1;
    if (function == "root.speech_error" || function == "root.speech_stage") return 0;
    return -1;
}

SIM_MSABI std::uint32_t call(std::uint64_t movie, const char* function, const void* args,
                             std::uint32_t count, void* result) {
    MovieStore* s = any_store();
    if (!s) return 2;
    if (int expected = expected_count(function); expected != int(count))
        complain(std::string(function) + ": " + std::to_string(count) + " arguments");
    const auto* wire = static_cast<const WireArgument*>(args);
    for (std::uint32_t i = 0; i < count; ++i)
        if (wire[i].kind == 1 && (!wire[i].text || wire[i].text[wire[i].length] != '\0'))
            complain(std::string(function) + ": argument " + std::to_string(i) +
                     " is not a C string of its length");
    std::size_t problems = s->frame_problems.size();
    auto answer = std::uint32_t(s->call(movie, function, args, count, result));
    for (; problems < s->frame_problems.size(); ++problems)
        complain(std::string(function) + ": " + s->frame_problems[problems]);
    return answer;
}

SIM_MSABI void remove(std::uint64_t object, std::uint64_t movie) {
    if (MovieStore* s = store_for(object, "remove")) s->remove(movie);
}

SIM_MSABI void free_slot(std::uint64_t object, std::int32_t slot) {
    if (MovieStore* s = store_for(object, "free_slot"))
        if (!s->free_slot(slot))
            complain("free_slot: slot " + std::to_string(slot) + " is not a bare slot");
}

} // namespace

const std::vector<MovieExportFunction>& movie_export_functions() {
    static const std::vector<MovieExportFunction> list = {
        {"mirel_movie_find", address_of(&find)},
        {"mirel_movie_has_room", address_of(&has_room)},
        {"mirel_movie_ui_size", address_of(&ui_size)},
        {"mirel_movie_load_file", address_of(&load_file)},
        {"mirel_movie_take_slot", address_of(&take_slot)},
        {"mirel_movie_create_view", address_of(&create_view)},
        {"mirel_movie_create_scene", address_of(&create_scene)},
        {"mirel_movie_is_loading", address_of(&is_loading)},
        {"mirel_movie_reach_root", address_of(&reach_root)},
        {"mirel_movie_call", address_of(&call)},
        {"mirel_movie_remove", address_of(&remove)},
        {"mirel_movie_free_slot", address_of(&free_slot)},
    };
    return list;
}

} // namespace sim::game
