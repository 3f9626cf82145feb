// The speech renderer's view of the game: the camera, pause, cutscene and UI size and the
// game's subtitle display from the speech entries, peds found by handle with their heads and
// vehicles, probes from the world operations; whether a framework menu is up is the runtime's.
#pragma once

#include "engine/speech_functions.h"
#include "speech/render/ports.h"
#include "world/world.h"

namespace mirel::speech {

class GameSpeechScene {
  public:
    explicit GameSpeechScene(World& world) : world_(world) {}
    // Whether a framework menu of any mod is up, as the runtime sees it this tick.
    void set_menu_up(bool up) { menu_up_ = up; }

    Result<Camera> camera();
    void ui_size(float& width, float& height);
    ScreenState screen_state(u64 now);
    Result<PedPlace> find_ped(u64 handle);
    Result<Vec3> head_position(const PedPlace& ped);
    Result<ProbeHit> probe(Vec3 from, Vec3 to);
    Result<u32> show_subtitle(Str text);
    void remove_subtitle(u32 id);
    String missing() { return functions_.missing(); }

  private:
    engine::SpeechFunctions functions_;
    World& world_;
    bool menu_up_ = false;
};

// The renderer's interface onto the scene above (tests of the scene need no run-time types).
class GameSceneLink final : public SpeechScene {
  public:
    explicit GameSceneLink(GameSpeechScene& scene) : scene_(scene) {}
    Result<Camera> camera() override;
    void ui_size(float& width, float& height) override;
    ScreenState screen_state(u64 now) override;
    Result<PedPlace> find_ped(u64 handle) override;
    Result<Vec3> head_position(const PedPlace& ped) override;
    Result<ProbeHit> probe(Vec3 from, Vec3 to) override;
    Result<u32> show_subtitle(Str text) override;
    void remove_subtitle(u32 id) override;
    String missing() override;

  private:
    GameSpeechScene& scene_;
};

} // namespace mirel::speech
