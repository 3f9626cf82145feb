// Settings kept on the player's ped across respawns and loads: invincibility, the ped flag and
// the lifted weapon slot limit. The game resets them with a new ped and sometimes on its own,
// so they are checked again on a timer and at once when the player's ped changes.
#include "engine/player.h"
#include "log/log.h"
#include "world/world.h"

namespace mirel {
namespace {

using engine::damage_type_count;
using engine::WorldEntry;
using namespace world_limits;

bool all_zero(const float (&values)[damage_type_count]) {
    for (float v : values)
        if (v != 0) return false;
    return true;
}

} // namespace

Status World::set_invincible(bool on) {
    if (on) {
        MIREL_TRY(game_.require_all({WorldEntry::damage_values, WorldEntry::set_damage_value}));
        if (!invincibility_.on) invincibility_ = Invincibility{};
        invincibility_.on = true;
        note_upkeep();
        return {};
    }
    end_invincibility();
    note_upkeep();
    return {};
}

void World::end_invincibility() {
    // A ped the game gave the player since is not ours to change.
    if (invincibility_.applied && invincibility_.saved && still_there(invincibility_.ped)) {
        Optional<EntityRef> player = engine::player_ref();
        if (player && player.value().address == invincibility_.ped.entity.address)
            if (auto set = game_.get<WorldEntry::set_damage_value>())
                for (u32 type = 0; type < damage_type_count; ++type)
                    set(invincibility_.ped.entity.address, type, invincibility_.values[type]);
    }
    invincibility_ = Invincibility{};
}

void World::zero_damage_values(u64 ped) {
    auto set = game_.get<WorldEntry::set_damage_value>();
    for (u32 type = 0; type < damage_type_count; ++type) set(ped, type, 0.0f);
}

void World::keep_invincible(u64 now) {
    Optional<EntityRef> player = engine::player_ref();
    if (!player) return;
    Result<Handled> ped = handled(player.value());
    if (!ped) return;
    Invincibility& state = invincibility_;
    auto read = game_.get<WorldEntry::damage_values>();
    if (!read || !game_.has(WorldEntry::set_damage_value)) return;
    u64 address = ped.value().entity.address;
    float values[damage_type_count] = {};

    if (!state.applied || state.ped.entity.address != address ||
        !(state.ped.handle == ped.value().handle)) {
        state.saved = read(address, values) && !all_zero(values);
        if (state.saved)
            for (u32 type = 0; type < damage_type_count; ++type) state.values[type] = values[type];
        zero_damage_values(address);
        state.applied = true;
        state.ped = ped.value();
        state.checked_at = now;
        log::write("invincibility applied to the new player ped");
        return;
    }
    if (clock::elapsed(now, state.checked_at) < invincibility_check_ms) return;
    state.checked_at = now;
    if (read(address, values) && !all_zero(values)) {
        zero_damage_values(address);
        log::write("invincibility re-applied (the game had changed it)");
    }
}

Status World::set_player_no_tiring(u64 now, const EntityRef& player, bool on) {
    Result<Handled> ped = handled(player);
    if (!ped) return Error::entity_gone();
    MIREL_TRY(game_.require(WorldEntry::set_ped_flag));
    game_.get<WorldEntry::set_ped_flag>()(player.address, stamina_ped_flag, on ? 1 : 0);
    ped_flag_ = PedFlag{true, on, ped.value(), now};
    note_upkeep();
    return {};
}

Status World::lift_weapon_slot_limit(bool on) {
    if (on) {
        MIREL_TRY(
            game_.require_all({WorldEntry::weapon_slot_count, WorldEntry::weapon_slot_unlimited,
                               WorldEntry::set_weapon_slot_unlimited}));
        // Looked at on the next tick, whichever ped the player has then.
        upkeep_.seen = false;
    }
    upkeep_.slots_lifted = on;
    note_upkeep();
    return {};
}

void World::keep_player_settings(u64 now) {
    Optional<EntityRef> player = engine::player_ref();
    if (!player) return;
    Result<Handled> current = handled(player.value());
    if (!current) return;
    const Handled& ped = current.value();
    bool changed = !upkeep_.seen || upkeep_.ped.entity.address != ped.entity.address ||
                   !(upkeep_.ped.handle == ped.handle);
    if (!changed && clock::elapsed(now, upkeep_.at) < player_upkeep_ms) return;
    upkeep_.seen = true;
    upkeep_.ped = ped;
    upkeep_.at = now;
    u64 address = ped.entity.address;

    // A new ped comes without the flag, so it is set whether or not the game can tell; on the
    // same ped only a reader shows that the game cleared it.
    if (ped_flag_.on)
        if (auto set = game_.get<WorldEntry::set_ped_flag>()) {
            bool new_ped =
                ped_flag_.ped.entity.address != address || !(ped_flag_.ped.handle == ped.handle);
            auto is_on = game_.get<WorldEntry::ped_flag>();
            if (new_ped || (is_on && !is_on(address, stamina_ped_flag))) {
                set(address, stamina_ped_flag, 1);
                ped_flag_.ped = ped;
                ped_flag_.at = now;
            }
        }

    if (upkeep_.slots_lifted) {
        auto count = game_.get<WorldEntry::weapon_slot_count>();
        auto unlimited = game_.get<WorldEntry::weapon_slot_unlimited>();
        auto set_unlimited = game_.get<WorldEntry::set_weapon_slot_unlimited>();
        if (!count || !unlimited || !set_unlimited) return;
        bool lifted = false;
        for (u32 i = 0, n = count(address); i < n; ++i)
            if (!unlimited(address, i)) {
                set_unlimited(address, i);
                lifted = true;
            }
        if (lifted) log::write("weapon slot limit lifted on the player ped");
    }
}

} // namespace mirel
