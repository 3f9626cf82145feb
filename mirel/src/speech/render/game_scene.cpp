/*
 * Answers the speech renderer's questions about the game by asking the engine's speech functions
 * and the world operations and converting what comes back. GameSceneLink forwards its calls
 * unchanged to the GameSpeechScene it refers to, which must outlive it. A failure travels back as
 * an error where the return type can carry one, and otherwise becomes a plain default.
 */
#include "speech/render/game_scene.h"

#include "engine/entity.h"
#include "engine/player.h"

namespace mirel::speech {
namespace {

// The game's display keeps a subtitle at most this long; the renderer takes it off sooner,
// when the line ends.
constexpr u32 subtitle_most_ms = 30000;

Vec3 vec(const float (&v)[3]) {
    return Vec3{v[0], v[1], v[2]};
}

} // namespace

Result<Camera> GameSpeechScene::camera() {
    engine::CameraView view = MIREL_TRY(functions_.camera());
    return Camera{vec(view.position), vec(view.forward), vec(view.right), vec(view.up),
                  view.fov_degrees};
}

// An unanswered size becomes 0 × 0, which screen_of() replaces with 1920 × 1080.
void GameSpeechScene::ui_size(float& width, float& height) {
    Result<engine::UiSize> size = functions_.ui_size();
    width = size ? size.value().width : 0;
    height = size ? size.value().height : 0;
}

ScreenState GameSpeechScene::screen_state(u64) {
    ScreenState state;
    // A state the game can't answer counts as not paused or not in a cutscene, so a failed query
    // does not hide the lines by itself.
    Result<bool> paused = functions_.paused();
    Result<bool> cutscene = functions_.cutscene();
    state.paused = paused && paused.value();
    state.cutscene = cutscene && cutscene.value();
    state.menu_up = menu_up_;
    return state;
}

Result<PedPlace> GameSpeechScene::find_ped(u64 handle) {
    engine::PedPlace found = MIREL_TRY(functions_.ped_of_handle(handle));
    PedPlace place;
    place.entity = MIREL_TRY(engine::entity_ref(EntityKind::Ped, found.address));
    place.position = vec(found.position);
    // The handle is read back from the entity, not copied from the argument; a failure in any step
    // up to here means no place at all.
    place.handle = MIREL_TRY(engine::script_handle(place.entity));
    // A failed vehicle lookup is no error: the field stays empty, as for a ped on foot.
    Result<ScriptHandle> vehicle = world_.vehicle_handle(place.entity);
    if (vehicle) place.vehicle = vehicle.value();
    return place;
}

Result<Vec3> GameSpeechScene::head_position(const PedPlace& ped) {
    return world_.head_position(ped.entity);
}

Result<ProbeHit> GameSpeechScene::probe(Vec3 from, Vec3 to) {
    // The player's own body stands between a following camera and what it looks at.
    Optional<EntityRef> ignore;
    if (u64 player = engine::player_ped()) {
        Result<EntityRef> ref = engine::entity_ref(EntityKind::Ped, player);
        // Without a reference to the player the probe still runs, with nothing ignored.
        if (ref) ignore = ref.value();
    }
    return world_.probe(from, to, ignore);
}

Result<u32> GameSpeechScene::show_subtitle(Str text) {
    return functions_.show_subtitle(text, subtitle_most_ms);
}

void GameSpeechScene::remove_subtitle(u32 id) {
    (void)functions_.remove_subtitle(id);
}

Result<Camera> GameSceneLink::camera() {
    return scene_.camera();
}
void GameSceneLink::ui_size(float& width, float& height) {
    scene_.ui_size(width, height);
}
ScreenState GameSceneLink::screen_state(u64 now) {
    return scene_.screen_state(now);
}
Result<PedPlace> GameSceneLink::find_ped(u64 handle) {
    return scene_.find_ped(handle);
}
Result<Vec3> GameSceneLink::head_position(const PedPlace& ped) {
    return scene_.head_position(ped);
}
Result<ProbeHit> GameSceneLink::probe(Vec3 from, Vec3 to) {
    return scene_.probe(from, to);
}
Result<u32> GameSceneLink::show_subtitle(Str text) {
    return scene_.show_subtitle(text);
}
void GameSceneLink::remove_subtitle(u32 id) {
    scene_.remove_subtitle(id);
}
String GameSceneLink::missing() {
    return scene_.missing();
}

} // namespace mirel::speech
