// What the game streams in: the focus it streams the world around, given back after a while,
// and model requests that go back to the game when no spawn used them.
#include "log/log.h"
#include "world/world.h"

namespace mirel {
namespace {

using engine::WorldEntry;
using namespace world_limits;

u64 later(u64 now, u64 delay_ms) {
    return delay_ms > ~u64{0} - now ? ~u64{0} : now + delay_ms;
}

} // namespace

Status World::set_streaming_focus(u64 now, const EntityRef& focus, u64 give_back_after_ms) {
    // Only an entity whose pool entry still holds can be the focus.
    MIREL_TRY(engine::script_handle(focus));
    MIREL_TRY(game_.require_all({WorldEntry::streaming_focus, WorldEntry::set_streaming_focus}));
    // A second change while one is held keeps the focus the game had before the first.
    if (!focus_.held) focus_.saved = game_.get<WorldEntry::streaming_focus>()();
    game_.get<WorldEntry::set_streaming_focus>()(focus.address);
    focus_.held = true;
    focus_.set = focus.address;
    focus_.give_back_at = later(now, give_back_after_ms);
    note_upkeep();
    return {};
}

void World::give_back_focus() {
    focus_.held = false;
    auto current = game_.get<WorldEntry::streaming_focus>();
    auto set = game_.get<WorldEntry::set_streaming_focus>();
    // Someone else moved it meanwhile: theirs to give back.
    if (!current || !set || current() != focus_.set) return;
    set(focus_.saved);
    log::write("streaming focus given back");
}

Status World::request_model(u64 now, u64 model) {
    MIREL_TRY(game_.require_all(
        {WorldEntry::request_model, WorldEntry::model_loaded, WorldEntry::release_model}));
    bool held = false;
    for (const ModelRequest& request : models_) held = held || request.model == model;
    if (!held) {
        u32 id = game_.get<WorldEntry::request_model>()(model);
        if (id == 0) return Error::unknown_model();
        models_.push(ModelRequest{model, now, id, false});
        note_upkeep();
    }
    if (!game_.get<WorldEntry::model_loaded>()(model)) return Error::model_streaming();
    return {};
}

void World::note_model_used(u64 model) {
    for (ModelRequest& request : models_)
        if (request.model == model) request.used = true;
}

void World::release(const ModelRequest& request) {
    if (auto give_back = game_.get<WorldEntry::release_model>()) give_back(request.request);
}

void World::release_unused_models(u64 now) {
    models_.erase_if([&](const ModelRequest& request) {
        if (request.used || clock::elapsed(now, request.since) < model_unused_ms) return false;
        release(request);
        log::write("model {:#018x}: released the automatic request (no spawn used it)",
                   request.model);
        return true;
    });
}

} // namespace mirel
