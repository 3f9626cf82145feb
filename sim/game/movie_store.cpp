#include "game/movie_store.h"

#include "game/speech_frame.h"
#include "game/split.h"

#include <cstdio>
#include <cstring>

namespace sim::game {
namespace {

// One argument of a root call as the module hands it over.
struct WireValue {
    std::uint32_t kind; // 0 undefined, 1 string, 2 number, 3 boolean
    std::uint32_t unused;
    const char* text;
    std::uint64_t length;
    double number;
};
static_assert(sizeof(WireValue) == 32);

} // namespace

MovieStore::MovieStore() = default;

void MovieStore::place(const Places& places) {
    places_ = places;
    std::memcpy(reinterpret_cast<void*>(places_.store_object), &places_.class_table, 8);
    set_store_in_place(true);
    set_ui_up(true);
    set_view_present(true);
    set_loader_up(true);
}

void MovieStore::set_store_in_place(bool in_place) {
    if (!places_.store_global) return;
    // Another build keeps some other object at this global: its class table differs.
    std::uint64_t first = in_place ? places_.class_table : places_.class_table + 0x80;
    std::memcpy(reinterpret_cast<void*>(places_.store_object), &first, 8);
    *places_.store_global = places_.store_object;
}

void MovieStore::set_ui_up(bool up) {
    if (places_.manager_global) *places_.manager_global = up ? places_.manager : 0;
}

void MovieStore::set_view_present(bool present) {
    if (places_.view_global) *places_.view_global = present ? places_.view : 0;
}

void MovieStore::set_loader_up(bool up) {
    if (places_.loader_global) *places_.loader_global = up ? places_.loader : 0;
}

std::vector<const MovieCall*> MovieStore::calls_to(const std::string& movie_name,
                                                   const std::string& function) const {
    std::vector<const MovieCall*> found;
    for (const MovieCall& c : calls_)
        if (c.movie_name == movie_name && c.function == function) found.push_back(&c);
    return found;
}

const MovieCall* MovieStore::latest_set(const std::string& movie_name) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->movie_name == movie_name && it->function == "root.mirel_set") return &*it;
    return nullptr;
}

const Movie* MovieStore::movie_named(const std::string& name) const {
    for (const auto& [id, movie] : movies_)
        if (movie.name == name) return &movie;
    return nullptr;
}

Movie* MovieStore::movie_at(std::uint64_t handle) {
    for (auto& [id, movie] : movies_)
        if (movie.handle == handle) return &movie;
    return nullptr;
}

std::uint64_t MovieStore::find(std::uint32_t id) {
    entry_calls.push_back("find");
    if (foreign_ids.count(id)) return 0xF0000000ull | id;
    auto it = movies_.find(id);
    return it == movies_.end() ? 0 : it->second.handle;
}

bool MovieStore::has_room() {
    entry_calls.push_back("has_room");
    return room > 0;
}

bool MovieStore::ui_size(float* width, float* height) {
    entry_calls.push_back("ui_size");
    *width = ui_width;
    *height = ui_height;
    return true;
}

std::uint64_t MovieStore::load_file(const char* path, const void* bytes, std::uint64_t size) {
    entry_calls.push_back("load_file");
    if (loader_refuses || !is_movie_file(bytes, size)) return 0;
    std::uint64_t file = next_handle_++;
    files_[file] = {path, std::size_t(size)};
    return file;
}

std::int32_t MovieStore::take_slot(std::uint32_t id, const char* name, std::uint64_t file) {
    entry_calls.push_back("take_slot");
    auto source = files_.find(file);
    if (no_free_slot || source == files_.end() || movies_.count(id)) return -1;
    std::int32_t slot = 0;
    while (slots_.count(slot)) ++slot;
    slots_.insert(slot);
    Movie& movie = movies_[id];
    movie.id = id;
    movie.name = name;
    movie.path = source->second.first;
    movie.bytes = source->second.second;
    movie.slot = slot;
    movie.loading_polls_left = loading_polls;
    files_.erase(source);
    --room;
    return slot;
}

std::uint64_t MovieStore::create_view(std::int32_t slot, float width, float height) {
    entry_calls.push_back("create_view");
    if (view_out_of_memory) return 0;
    for (auto& [id, movie] : movies_)
        if (movie.slot == slot) {
            movie.width = width;
            movie.height = height;
            movie.handle = 0x100000ull + next_handle_++;
            return movie.handle;
        }
    return 0;
}

SceneAnswer MovieStore::create_scene(std::uint64_t handle, const char* name, std::int32_t depth) {
    entry_calls.push_back("create_scene");
    Movie* movie = movie_at(handle);
    if (!movie) return SceneAnswer::refused;
    if (scene_answer != SceneAnswer::created) return scene_answer;
    for (const auto& [id, other] : movies_)
        for (const MovieScene& scene : other.scenes)
            if (scene.name == name) return SceneAnswer::exists;
    movie->scenes.push_back({name, depth});
    return SceneAnswer::created;
}

bool MovieStore::is_loading(std::uint64_t handle) {
    entry_calls.push_back("is_loading");
    Movie* movie = movie_at(handle);
    if (!movie) return false;
    if (movie->loading_polls_left <= 0) return false;
    --movie->loading_polls_left;
    return true;
}

RootAnswer MovieStore::reach_root(std::uint64_t handle) {
    entry_calls.push_back("reach_root");
    return movie_at(handle) ? root_answer : RootAnswer::not_ready;
}

CallAnswer MovieStore::call(std::uint64_t handle, const char* function, const void* args,
                            std::uint32_t count, void* returned) {
    entry_calls.push_back(std::string("call ") + function);
    Movie* movie = movie_at(handle);
    if (!movie) return CallAnswer::not_reachable;
    auto it = answer.find(function);
    CallAnswer result = it == answer.end() ? CallAnswer::taken : it->second;
    if (result == CallAnswer::refused) {
        ++refused_calls;
        return result;
    }
    if (result == CallAnswer::not_reachable) {
        ++unreachable_calls;
        return result;
    }
    MovieCall record;
    record.movie_name = movie->name;
    record.movie_id = movie->id;
    record.function = function;
    const auto* wire = static_cast<const WireValue*>(args);
    for (std::uint32_t i = 0; i < count; ++i) {
        MovieValue value;
        switch (wire[i].kind) {
        case 1:
            value.kind = MovieValue::Kind::string;
            value.text.assign(wire[i].text, wire[i].length);
            break;
        case 2:
            value.kind = MovieValue::Kind::number;
            value.number = wire[i].number;
            break;
        case 3:
            value.kind = MovieValue::Kind::boolean;
            value.number = wire[i].number;
            break;
        default:
            break;
        }
        record.args.push_back(std::move(value));
    }
    calls_.push_back(std::move(record));
    answer_speech(calls_.back(), returned);
    return CallAnswer::taken;
}

void MovieStore::answer_speech(const MovieCall& call, void* result) {
    WireValue answer{};
    if (call.function == "root.speech_frame") {
        double count = -1;
        std::string text = call.args.empty() ? std::string() : call.args[0].text;
        auto parsed = parse_speech_frame(text);
        if (auto* items = std::get_if<std::vector<SpeechItem>>(&parsed)) {
            count = double(items->size());
        } else {
            speech_error_text = std::get<std::string>(parsed);
            frame_problems.push_back(speech_error_text);
        }
        answer.kind = 2;
        answer.number = speech_frame_answer.value_or(count);
    } else if (call.function == "root.speech_error" || call.function == "root.speech_stage") {
        result_text_ = call.function == "root.speech_error" ? speech_error_text : speech_stage_text;
        answer.kind = 1;
        answer.text = result_text_.c_str();
        answer.length = result_text_.size();
    } else {
        return;
    }
    if (result) *static_cast<WireValue*>(result) = answer;
}

std::optional<std::string> MovieStore::latest_speech_frame() const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->function == "root.speech_frame")
            return it->args.empty() ? std::string() : it->args[0].text;
    return std::nullopt;
}

int MovieStore::speech_frames_taken() const {
    int n = 0;
    for (const MovieCall& c : calls_) n += c.function == "root.speech_frame";
    return n;
}

void MovieStore::remove(std::uint64_t handle) {
    entry_calls.push_back("remove");
    Movie* movie = movie_at(handle);
    if (!movie) return;
    removed.push_back(movie->id);
    slots_.erase(movie->slot);
    ++room;
    movies_.erase(movie->id);
}

bool MovieStore::free_slot(std::int32_t slot) {
    entry_calls.push_back("free_slot");
    for (auto& [id, movie] : movies_)
        if (movie.slot == slot) {
            if (movie.handle != 0) return false;
            slots_.erase(slot);
            ++room;
            movies_.erase(id);
            return true;
        }
    return false;
}

bool is_movie_file(const void* bytes, std::uint64_t size) {
    if (!bytes || size < 8) return false;
    const auto* b = static_cast<const unsigned char*>(bytes);
    bool signature = (b[0] == 'G' || b[0] == 'C') && b[1] == 'F' && b[2] == 'X';
    return signature && b[3] == 10;
}

std::vector<std::string> draw_menu(const MovieCall& set) {
    auto text = [&](std::size_t i) {
        return i < set.args.size() ? set.args[i].text : std::string();
    };
    auto defined = [&](std::size_t i) {
        return i < set.args.size() && set.args[i].kind != MovieValue::Kind::undefined;
    };
    std::vector<std::string> lines;
    lines.push_back(text(0));
    // A field without a label is a text prompt's: drawn as a box.
    if (defined(1))
        lines.push_back(text(6).empty() ? "[" + text(1) + "]" : text(6) + " " + text(1));
    int selected = set.args.size() > 4 ? int(set.args[4].number) : -1;
    std::string rows = text(3);
    if (rows.empty()) {
        lines.push_back("  " + text(7));
    } else {
        int index = 0;
        for (const std::string& row : split(rows, '\n')) {
            std::vector<std::string> fields = split(row, '\t');
            std::string kind = fields.size() > 0 ? fields[0] : "";
            std::string label = fields.size() > 1 ? fields[1] : "";
            std::string value = fields.size() > 2 ? fields[2] : "";
            std::string shown = label;
            if (kind == "0") shown += ": [ ]";
            if (kind == "1") shown += ": [x]";
            if (kind == "s") shown += " >";
            if (!value.empty()) shown += "  " + value;
            lines.push_back((index == selected ? "> " : "  ") + shown);
            ++index;
        }
    }
    if (!text(5).empty()) lines.push_back(text(5));
    lines.push_back(text(2));
    return lines;
}

} // namespace sim::game
