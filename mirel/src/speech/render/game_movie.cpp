/*
 * Loads the speech movie into the game under a name, id and depth taken from this mod's index,
 * then talks to it through calls to its root functions. `load` has to succeed first, since it
 * fills the `movie_` that polling and both calls work on. A frame goes in as one string and a
 * number comes back; `call_text` takes no argument and turns the answer into text. `GameMovieLink`
 * passes each call on to such a movie unchanged.
 */
#include "speech/render/game_movie.h"

#include "resources/embedded.h"
#include "sys/format.h"
#include "sys/link.h"

namespace mirel::speech {
namespace {

constexpr Str speech_movie_path = "movies/speech.gfx";
constexpr Str frame_function = "root.speech_frame";
constexpr u32 movie_id_base = 0x4D49524C; // "MIRL", as the menus'
// Past the menus' ids and the images' (one block of 0x10000 each beyond the menus').
constexpr u32 speech_id_offset = (engine::movie_id_tries + 1) * engine::movie_id_step;
constexpr i32 speech_depth_offset = 512;

constexpr Str not_embedded = "the speech movie isn't in this build";
constexpr Str refused_call = "the movie didn't run the function";
constexpr Str no_number = "the movie answered no number";

// Why a root call gave no answer; success when the movie ran it.
Status call_failure(engine::CallOutcome outcome) {
    // Keeps "cannot be reached now" apart from "reached, but did not run", so a caller can treat
    // the first as a reason to wait.
    switch (outcome) {
    case engine::CallOutcome::not_reachable:
        return Error::not_ready();
    case engine::CallOutcome::refused:
        return Error::refused(refused_call);
    case engine::CallOutcome::taken:
        break;
    }
    return Status();
}

} // namespace

String speech_scene_name(u32 index) {
    String name;
    format_into(name, "mirel_speech_{}", index);
    return name;
}

u32 speech_movie_id(u32 index) {
    // The mask keeps the id within one block of 0x10000, so the index cannot carry it into the
    // next; index 0x10002 would share the id of index 2.
    return movie_id_base + speech_id_offset + (index & 0xFFFF);
}

MovieLoadAnswer GameSpeechMovie::load() {
    // Bytes already held in `bytes_` win over the embedded resource.
    Str bytes = bytes_.empty() ? resources::find(speech_movie_path) : bytes_;
    if (bytes.empty()) return {MovieLoadOutcome::no_movie, Error::unsupported(not_embedded)};
    u32 index = link::mod_position().index;
    String name = speech_scene_name(index);
    engine::MovieLoad load;
    load.name = name;
    load.id = speech_movie_id(index);
    // Each mod gets its own depth: index 3 gives 515.
    load.depth = i32(index) + speech_depth_offset;
    load.bytes = bytes;
    Result<engine::GameMovie> loaded = engine::load_movie(load);
    if (!loaded) {
        // A game without the store's functions has no movie for it at all.
        bool no_store = loaded.error().what() == engine::movie_text::store_misplaced;
        return {no_store ? MovieLoadOutcome::no_movie : MovieLoadOutcome::cannot_show,
                loaded.error()};
    }
    // Reached only after a successful load, so a failed one leaves `movie_`, the shelf and
    // `loaded_` as they were.
    movie_ = loaded.take();
    shelf_.add(movie_.movie);
    loaded_ = true;
    return {};
}

Result<bool> GameSpeechMovie::poll_ready() {
    // An error means the poll itself failed; false only means the movie is not ready yet.
    Result<engine::Readiness> readiness = engine::poll_readiness(movie_);
    if (!readiness) return readiness.error();
    return readiness.value() == engine::Readiness::ready;
}

Result<i64> GameSpeechMovie::call_frame(Str frame) {
    engine::MovieArg arg = engine::MovieArg::string(frame);
    engine::MovieArg answer;
    if (Status ran = call_failure(engine::call_root(movie_, frame_function, &arg, 1, &answer));
        !ran)
        return ran.error();
    // The self-comparison rejects NaN, which the clamps below would let through to the cast.
    if (answer.kind != engine::MovieArg::Kind::number || !(answer.number == answer.number))
        return Error::failed(no_number);
    // Clamped because casting a double outside the range of i64 is undefined; infinities end at
    // 1e15 too. The cast then drops the fraction, so 2.9 gives 2.
    double n = answer.number;
    if (n < -1e15) n = -1e15;
    if (n > 1e15) n = 1e15;
    return i64(n);
}

Result<String> GameSpeechMovie::call_text(Str function) {
    engine::MovieArg answer;
    if (Status ran = call_failure(engine::call_root(movie_, function, nullptr, 0, &answer)); !ran)
        return ran.error();
    // Stays empty for an answer of another kind or a string without a pointer, and that still
    // counts as success.
    String text;
    // The game's text is its own only until the next root call: copied at once.
    if (answer.kind == engine::MovieArg::Kind::string && answer.text)
        text.append(Str(answer.text, usize(answer.length)));
    else if (answer.kind == engine::MovieArg::Kind::number)
        format_into(text, "{}", answer.number);
    else if (answer.kind == engine::MovieArg::Kind::boolean)
        text.append(answer.number != 0 ? Str("true") : Str("false"));
    return text;
}

MovieLoadAnswer GameMovieLink::load() {
    return movie_.load();
}
Result<bool> GameMovieLink::poll_ready() {
    return movie_.poll_ready();
}
Result<i64> GameMovieLink::call_frame(Str frame) {
    return movie_.call_frame(frame);
}
Result<String> GameMovieLink::call_text(Str function) {
    return movie_.call_text(function);
}
void GameMovieLink::remove() {
    movie_.remove();
}

} // namespace mirel::speech
