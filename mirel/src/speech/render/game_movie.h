// The speech movie as the game's movie store shows it: the embedded movies/speech.gfx in a
// scene of its own, its three root functions called with their answers.
#pragma once

#include "engine/movie_store.h"
#include "speech/render/ports.h"

namespace mirel::speech {

// The scene's name and id for the module at position `index` among those the host loads,
// past every id a menu or image movie may take.
String speech_scene_name(u32 index);
u32 speech_movie_id(u32 index);

class GameSpeechMovie {
  public:
    // `bytes`: the movie file, the embedded one when empty.
    explicit GameSpeechMovie(engine::MovieShelf& shelf, Str bytes = Str())
        : shelf_(shelf), bytes_(bytes) {}

    MovieLoadAnswer load();
    Result<bool> poll_ready();
    Result<i64> call_frame(Str frame);
    Result<String> call_text(Str function);
    // The shelf removes the game's movie at unload; this forgets it.
    void remove() { loaded_ = false; }

  private:
    engine::MovieShelf& shelf_;
    Str bytes_;
    engine::GameMovie movie_;
    bool loaded_ = false;
};

// The renderer's interface onto the movie above.
class GameMovieLink final : public SpeechMovie {
  public:
    explicit GameMovieLink(GameSpeechMovie& movie) : movie_(movie) {}
    MovieLoadAnswer load() override;
    Result<bool> poll_ready() override;
    Result<i64> call_frame(Str frame) override;
    Result<String> call_text(Str function) override;
    void remove() override;

  private:
    GameSpeechMovie& movie_;
};

} // namespace mirel::speech
