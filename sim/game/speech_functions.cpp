#include "game/speech_functions.h"

#include "game/exported_calls.h"
#include "game/natives.h"

#include <cmath>
#include <cstring>
#include <string>

namespace sim::game {
namespace {

// The record the mod reads: position, forward, right, up, vertical field of view in degrees.
struct CameraRecord {
    float position[3], forward[3], right[3], up[3];
    float fov_degrees;
};
static_assert(sizeof(CameraRecord) == 52);

SIM_MSABI std::uint32_t camera(void* out) {
    GameModel* m = called("camera");
    if (!m) return 0;
    const CameraModel& c = m->world.speech.camera;
    if (!c.readable) return 0;
    CameraRecord r{};
    std::memcpy(r.position, c.position.data(), 12);
    std::memcpy(r.forward, c.forward.data(), 12);
    std::memcpy(r.right, c.right.data(), 12);
    std::memcpy(r.up, c.up.data(), 12);
    r.fov_degrees = c.fov_degrees;
    std::memcpy(out, &r, sizeof(r));
    return 1;
}

SIM_MSABI std::uint32_t paused() {
    GameModel* m = called("paused");
    return m && m->world.speech.paused ? 1 : 0;
}

SIM_MSABI std::uint32_t cutscene() {
    GameModel* m = called("cutscene");
    return m && m->world.speech.cutscene ? 1 : 0;
}

// The same size the movie store's view gives: one UI, one size.
SIM_MSABI std::uint32_t ui_size(float* width, float* height) {
    GameModel* m = called("ui_size");
    if (!m || !m->world.speech.ui_size_known) return 0;
    *width = m->movie_store.ui_width;
    *height = m->movie_store.ui_height;
    return 1;
}

SIM_MSABI std::uint32_t show_subtitle(const char* text, std::uint32_t duration_ms) {
    GameModel* m = called("show_subtitle");
    if (!m) return 0;
    if (!text) {
        m->protocol_error("show_subtitle: no text");
        return 0;
    }
    if (duration_ms == 0) m->protocol_error("show_subtitle: a subtitle for 0 ms");
    return m->world.speech.subtitles.show(text, duration_ms);
}

SIM_MSABI void remove_subtitle(std::uint32_t id) {
    GameModel* m = called("remove_subtitle");
    if (!m) return;
    SubtitleDisplay& d = m->world.speech.subtitles;
    // A subtitle the display never gave out is the mod's mistake; one already removed is not
    // (the game may have ended it first).
    if (id == 0 || id >= d.next_id) {
        m->protocol_error("remove_subtitle: the display never gave out id " + std::to_string(id));
        return;
    }
    d.remove(id);
}

SIM_MSABI std::uint64_t ped_of_handle(std::uint64_t handle, float* position) {
    GameModel* m = called("ped_of_handle");
    if (!m || handle == 0) return 0;
    for (Entity* e : m->entities()) {
        if (e->kind != EntityKind::ped || !e->has_handle || e->handle.words[0] != handle) continue;
        std::memcpy(position, e->world.position.data(), 12);
        return e->address;
    }
    return 0;
}

} // namespace

const std::vector<WorldExport>& speech_exports() {
    static const std::vector<WorldExport> list = {
        {"mirel_speech_camera", address_of(&camera)},
        {"mirel_speech_paused", address_of(&paused)},
        {"mirel_speech_cutscene", address_of(&cutscene)},
        {"mirel_speech_ui_size", address_of(&ui_size)},
        {"mirel_speech_show_subtitle", address_of(&show_subtitle)},
        {"mirel_speech_remove_subtitle", address_of(&remove_subtitle)},
        {"mirel_speech_ped_of_handle", address_of(&ped_of_handle)},
    };
    return list;
}

void move_peds(GameModel& model, std::uint64_t ms) {
    float seconds = float(ms) / 1000.0f;
    for (Entity* e : model.entities()) {
        if (e->kind != EntityKind::ped) continue;
        PedWorld& p = e->world;
        for (int i = 0; i < 3; ++i) {
            float step = p.velocity[i] * seconds;
            p.position[i] += step;
            p.head[i] += step;
        }
    }
}

} // namespace sim::game
