#include "durvik/applying.h"

#include "durvik/effects.h"
#include "durvik/script_functions.h"
#include "durvik/upkeep.h"
#include "mirel/format.h"
#include "mirel/log.h"
#include "mirel/shown.h"

namespace durvik {
namespace {

using mirel::NativeArgs;

// Character attribute indices the game has; Max All lists every one that is in use.
constexpr i32 character_attribute_count = 37;

// Max All's list of the character attributes in use, "#i:r{rank}/p{points}" each.
mirel::String active_attributes(ModContext& ctx, ScriptHandle entity,
                                Optional<CharacterChain> chain) {
    mirel::String list;
    for (i32 i = 0; i < character_attribute_count; ++i) {
        i32 rank = answer(ctx.script().call_int(script::attribute_rank_get, NativeArgs(entity, i)))
                       .value_or(0);
        i32 points = 0;
        if (chain)
            points = answer(ctx.script().call_int(script::character_points_get,
                                                  NativeArgs(chain.value().record, i)))
                         .value_or(0);
        if (rank == 0 && points == 0) continue;
        if (!list.empty()) list.append(", ");
        list.append(mirel::format("#{}:r{}/p{}", i, rank, points));
    }
    return list;
}

// Whether the game can be asked what it holds for `a`: its character attributes or its app
// field. Lung Capacity has only a setter; Stealth, Flying and Driving only the probe's stats.
bool readable(Attribute a) {
    return info(a).pair_count > 0 || info(a).app_field != 0;
}

mirel::String chain_text(Optional<CharacterChain> chain) {
    if (!chain) return mirel::String("None");
    // The identity is a name hash; the record is an index the game treats as signed.
    return mirel::format("Some(({}, {}))", chain.value().character, i32(chain.value().record));
}

} // namespace

void apply(ModState& state, ModContext& ctx, Attribute a, bool verbose) {
    state.probe.run(ctx);
    const u32 m = capped(state.slider(a));
    const AttributeInfo& attribute = info(a);
    const Optional<CharacterChain> chain = character_chain(ctx);
    if (Optional<PlayerEntity> player = player_entity(ctx)) {
        for (u8 n = 0; n < attribute.pair_count; ++n)
            write_attribute_pair(ctx, player.value().handle, chain, a, attribute.pairs[n], m,
                                 verbose);
        // In both modes: with the lock on, Health at 100 refills every 3 s.
        run_special_effect(ctx, player.value(), a, state.slider(a),
                           EffectOptions{verbose, state.infinite_stamina});
    }
    // The app's fields belong to the save, not to the ped: they are written without a player.
    write_app_field(ctx, chain, a, m, verbose);
    write_matched_stats(ctx, state.probe, a, m);
}

void apply_all(ModState& state, ModContext& ctx, bool verbose) {
    for (Attribute a : fixed_order)
        if (a != Attribute::weight || state.weight_set) apply(state, ctx, a, verbose);
}

bool holds(ModState& state, ModContext& ctx, Attribute a) {
    const u32 m = capped(state.slider(a));
    const AttributeInfo& attribute = info(a);
    if (attribute.pair_count > 0) {
        Optional<PlayerEntity> player = player_entity(ctx);
        if (!player) return false;
        const AttributePair first = attribute.pairs[0];
        Optional<i32> rank = answer(ctx.script().call_int(
            script::attribute_rank_get, NativeArgs(player.value().handle, i32(first.index))));
        if (rank != attribute_target(first.weight, m)) return false;
    }
    return app_field_holds(ctx, character_chain(ctx), a, m);
}

void start_put_back(ModState& state, Str reason) {
    state.pending = state.weight_adjusted(state.chosen);
    // The first pass runs on the next tick.
    state.retry_ticks = ticks_per_pass - 1;
    state.tries = 0;
    if (state.pending)
        mirel::log::write("durvik: {}: putting your values back (stats 0x{:03X})", reason,
                          state.pending);
}

void max_all(ModState& state, ModContext& ctx) {
    for (Attribute a : fixed_order)
        if (a != Attribute::weight) state.sliders[u8(a)] = 100;
    state.chosen = all_attributes;
    apply_all(state, ctx, true);
    // Whatever the game refused gets its first pass 3 s from now.
    state.pending = state.weight_adjusted(state.chosen);
    state.retry_ticks = 0;
    state.tries = 0;

    const Optional<CharacterChain> chain = character_chain(ctx);
    Optional<PlayerEntity> player = player_entity(ctx);
    if (!player) return;
    meter_set_up(ctx, player.value().handle);
    mirel::log::write("durvik: max_all complete (char={}) active attributes: [{}]",
                      chain_text(chain), active_attributes(ctx, player.value().handle, chain));
    log_fitness_snapshot(ctx, chain);
}

void mod_tick(ModState& state, ModContext& ctx) {
    Optional<PlayerEntity> found = player_entity(ctx);
    if (!found) return;
    const PlayerEntity player = found.value();

    // Any new handle counts as a load: a loaded save, a respawn, a switch of character.
    if (!state.last_player || !(state.last_player.value() == player.handle)) {
        state.last_player = player.handle;
        start_put_back(state, "save loaded");
    }

    state.pending &= state.weight_adjusted(state.chosen);
    if (state.pending && ++state.retry_ticks >= ticks_per_pass) {
        state.retry_ticks = 0;
        ++state.tries;
        for (Attribute a : fixed_order) {
            if (!(state.pending & bit(a))) continue;
            if (readable(a) && !holds(state, ctx, a)) {
                apply(state, ctx, a, false);
                continue;
            }
            // What the game can't be asked about is written once by each pass that includes
            // it, and then counts as held.
            if (!readable(a)) apply(state, ctx, a, false);
            state.pending &= AttributeMask(~bit(a));
            mirel::log::write("durvik: {} {}% held by the game (try {})", label(a), state.slider(a),
                              state.tries);
        }
        if (state.pending && state.tries >= put_back_tries) {
            mirel::log::write("durvik: the game still refuses stats 0x{:03X} after {} tries; "
                              "giving up until the next load or pick",
                              state.pending, state.tries);
            state.pending = 0;
        }
    }

    if (state.infinite_focus) focus_upkeep(ctx, player.handle);
    if (state.infinite_stamina) stamina_upkeep(ctx, player);

    if (state.lock) {
        // Wraps from 255 to 0: a 16-tick gap once every 256 ticks.
        ++state.lock_ticks;
        if (state.lock_ticks % ticks_per_pass == 1) apply_all(state, ctx, false);
    }
}

} // namespace durvik
