// What the speech renderer needs of the game and of its movie, as two small interfaces: the
// runtime hands it the game's, tests hand it their own.
#pragma once

#include "mirel/world.h"
#include "speech/render/hiding.h"
#include "speech/render/projection.h"
#include "sys/result.h"
#include "sys/string.h"

namespace mirel::speech {

struct PedPlace {
    EntityRef entity;
    ScriptHandle handle; // its script handle, as probes name what they hit
    Vec3 position;
    // The vehicle it sits in; empty on foot.
    ScriptHandle vehicle;
};

class SpeechScene {
  public:
    virtual Result<Camera> camera() = 0;
    // The game's UI size in pixels (0 × 0 when unknown).
    virtual void ui_size(float& width, float& height) = 0;
    virtual ScreenState screen_state(u64 now) = 0;
    virtual Result<PedPlace> find_ped(u64 handle) = 0;
    virtual Result<Vec3> head_position(const PedPlace& ped) = 0;
    virtual Result<ProbeHit> probe(Vec3 from, Vec3 to) = 0;
    // The game's own subtitle display: shows the text, answering its id.
    virtual Result<u32> show_subtitle(Str text) = 0;
    virtual void remove_subtitle(u32 id) = 0;
    // What this game build does not offer of the above, joined with ", "; empty when all.
    virtual String missing() = 0;

  protected:
    ~SpeechScene() = default;
};

enum class MovieLoadOutcome : u8 { loaded, no_movie, cannot_show };

struct MovieLoadAnswer {
    MovieLoadOutcome outcome = MovieLoadOutcome::loaded;
    Error error = Error::not_found();
};

class SpeechMovie {
  public:
    virtual MovieLoadAnswer load() = 0;
    // `true` once ready; an error when it never will be.
    virtual Result<bool> poll_ready() = 0;
    // A root function's answer: an integer or a text, or the call's failure. `NotReady`: the
    // movie is not reachable this tick (try again).
    virtual Result<i64> call_frame(Str frame) = 0;
    virtual Result<String> call_text(Str function) = 0;
    virtual void remove() = 0;

  protected:
    ~SpeechMovie() = default;
};

} // namespace mirel::speech
