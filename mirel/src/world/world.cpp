// The world's two tick steps, what unload gives back, and the mod-facing calls.
#include "world/world.h"

#include "engine/player.h"
#include "runtime/runtime.h"

namespace mirel {

void World::run_upkeep(u64 now) {
    if (invincibility_.on) keep_invincible(now);
    if (ped_flag_.on || upkeep_.slots_lifted) keep_player_settings(now);
    // The step gets the stored request by reference, so its placed mark lasts from tick to tick.
    if (teleporting_ && teleport_step(teleport_, now) == Step::done) teleporting_ = false;
    if (focus_.held && now >= focus_.give_back_at) give_back_focus();
    if (!models_.empty()) release_unused_models(now);
    // Recomputed last, since the steps above may have finished the remaining work; the flag then
    // drops and later ticks skip this function.
    note_upkeep();
}

void World::run_requests(u64 now) {
    // Each request is stepped inside the predicate, so a single pass both advances the queue and
    // drops what is done. Seats are stepped before draws.
    if (!seats_.empty())
        seats_.erase_if([&](SeatRequest& r) { return seat_step(r, now) == Step::done; });
    if (!draws_.empty())
        draws_.erase_if([&](DrawRequest& r) { return draw_step(r, now) == Step::done; });
    requests_pending_ = !seats_.empty() || !draws_.empty();
}

// Whatever run_upkeep acts on must have its condition here too. One left out would not be ticked
// unless something else kept the flag up.
void World::note_upkeep() {
    upkeep_wanted_ = invincibility_.on || ped_flag_.on || upkeep_.slots_lifted || teleporting_ ||
                     focus_.held || !models_.empty();
}

void World::release_at_unload() {
    if (focus_.held) give_back_focus();
    if (invincibility_.on) end_invincibility();
    // Requests that a spawn has used are released here as well, unlike in release_unused_models,
    // which keeps them. Clearing the list afterwards prevents a second release.
    for (const ModelRequest& request : models_) release(request);
    models_.clear();
    note_upkeep();
}

Result<World::Handled> World::handled(const EntityRef& entity) {
    ScriptHandle handle = MIREL_TRY(engine::script_handle(entity));
    return Handled{entity, handle};
}

// The handle is looked up afresh and compared with the stored one. A failed lookup and a different
// handle both count as gone, so a step does not act on another entity.
bool World::still_there(const Handled& handled) {
    Result<ScriptHandle> handle = engine::script_handle(handled.entity);
    return handle && handle.value() == handled.handle;
}

Optional<EntityRef> WorldOps::player() const {
    return engine::player_ref();
}
Result<ScriptHandle> WorldOps::script_handle(const EntityRef& entity) const {
    return engine::script_handle(entity);
}
Status WorldOps::seat_player(const EntityRef& vehicle, i32 seat) {
    // The context's now_ becomes the request's start, from which seat_step measures its waiting
    // time.
    return world_.seat_player(now_, vehicle, seat);
}
Status WorldOps::draw_weapon(const EntityRef& ped, u32 weapon) {
    return world_.draw_weapon(now_, ped, weapon);
}
Result<ProbeHit> WorldOps::probe(Vec3 start, Vec3 end, Optional<EntityRef> ignore) {
    return world_.probe(start, end, ignore);
}
Result<Vec3> WorldOps::head_position(const EntityRef& ped) {
    return world_.head_position(ped);
}
Status WorldOps::teleport(const EntityRef& ped, float x, float y, float fallback_height) {
    return world_.teleport(now_, ped, x, y, fallback_height);
}
Status WorldOps::set_invincible(bool on) {
    return world_.set_invincible(on);
}
Status WorldOps::set_player_no_tiring(const EntityRef& player, bool on) {
    return world_.set_player_no_tiring(now_, player, on);
}
Status WorldOps::lift_weapon_slot_limit(bool on) {
    return world_.lift_weapon_slot_limit(on);
}
Status WorldOps::set_streaming_focus(const EntityRef& focus, u64 give_back_after_ms) {
    return world_.set_streaming_focus(now_, focus, give_back_after_ms);
}
Status WorldOps::request_model(u64 model) {
    return world_.request_model(now_, model);
}
void WorldOps::note_model_used(u64 model) {
    world_.note_model_used(model);
}

WorldOps ModContext::world() {
    // The returned object works on the runtime's one World, so requests made through it outlive
    // the object and are carried on by later ticks.
    return WorldOps(runtime_.world_, now_);
}

} // namespace mirel
