/*
 * Moves slider values into the game's stores of fitness and reads them back to test or log them. A
 * caller gets the PlayerEntity and the CharacterChain first and hands them to the writers; the
 * chain picks the record for attribute points and the scope for app stats, so one kept across a
 * character switch could address the wrong data. The named stats need StatProbe::run first, since
 * write_matched_stats only goes through the records it left. Quiet writes of attributes and app
 * fields skip a value that is already there, whereas matched stats are written on every call.
 */
#include "durvik/fitness_stats.h"

#include "durvik/script_functions.h"
#include "mirel/log.h"
#include "mirel/shown.h"

namespace durvik {
namespace {

using mirel::NativeArgs;
using mirel::shown;

// Snapshot-only keys: the app's aggregates and two values that follow its Muscle field.
constexpr u32 app_aggregate_base = 0x53CCC733;
constexpr u32 app_aggregate_scope = 0xD609028B;
constexpr u32 muscle_companion_bases[2] = {0x6A2105EE, 0xBC5BFE69};

Optional<i32> rank_of(ModContext& ctx, ScriptHandle entity, u8 index) {
    return answer(
        ctx.script().call_int(script::attribute_rank_get, NativeArgs(entity, i32(index))));
}

// Points are read from the character's record, not from the ped as the rank is, so without a chain
// there is nothing to read.
Optional<i32> points_of(ModContext& ctx, Optional<CharacterChain> chain, u8 index) {
    if (!chain) return {};
    return answer(ctx.script().call_int(script::character_points_get,
                                        NativeArgs(chain.value().record, i32(index))));
}

} // namespace

// Both halves are needed: the handle goes into script calls, the ref into game calls such as
// set_health. The result is empty when there is no player or the conversion fails.
Optional<PlayerEntity> player_entity(ModContext& ctx) {
    mirel::WorldOps world = ctx.world();
    Optional<mirel::EntityRef> ref = world.player();
    if (!ref) return {};
    mirel::Result<ScriptHandle> handle = world.script_handle(ref.value());
    if (!handle) return {};
    return PlayerEntity{ref.value(), handle.value()};
}

Optional<CharacterChain> character_chain(ModContext& ctx) {
    mirel::ScriptOps calls = ctx.script();
    // All three functions are tested up front because value() is taken below without testing each
    // result. Each answer is the next call's argument, so the order is fixed.
    if (!calls.found(script::player_index) || !calls.found(script::player_character) ||
        !calls.found(script::character_record))
        return {};
    CharacterChain chain;
    chain.player_index = calls.call_uint(script::player_index, NativeArgs()).value();
    chain.character =
        calls.call_uint(script::player_character, NativeArgs(chain.player_index)).value();
    chain.record = calls.call_uint(script::character_record, NativeArgs(chain.character)).value();
    return chain;
}

// Without a chain the character is unknown and the other scope is used.
u32 fitness_scope(Optional<CharacterChain> chain) {
    return chain && chain.value().character == story_character ? story_fitness_scope
                                                               : other_fitness_scope;
}

StatKey app_key(u32 field, Optional<CharacterChain> chain) {
    return StatKey{fitness_app_base, field, fitness_scope(chain)};
}

void StatProbe::run(ModContext& ctx) {
    if (done_) return;
    // Set before the search, so a run that matches nothing is still the only one.
    done_ = true;
    for (Attribute a : fixed_order) {
        const AttributeInfo& attribute = info(a);
        for (u8 n = 0; n < attribute.probe_name_count; ++n) {
            Str base = attribute.probe_names[n];
            for (Str scope : probe_scopes) {
                StatKey key{mirel::stat_name_hash(base), 0, mirel::stat_name_hash(scope)};
                if (!ctx.game().stat_exists(key)) continue;
                // The type is settled here, once: a key that can be read as a float is later read
                // and written as a float, any other as an integer.
                bool is_float = ctx.game().stat_read_float(key).has_value();
                mirel::log::write("durvik: matched {} stat base={} scope={}", attribute.label, base,
                                  scope);
                records_.push(ProbeRecord{a, key, is_float});
            }
        }
    }
    mirel::log::write("durvik: stat probe complete ({} live stats matched)", records_.size());
}

// A quiet call decides by the rank, yet the write goes to the record's points when there is a
// chain. For a weight of 25 and m of 50 the target is (1250 + 50) / 100 = 13: with the rank at 13
// a quiet call returns before any write, while a verbose one writes 13 again.
void write_attribute_pair(ModContext& ctx, ScriptHandle entity, Optional<CharacterChain> chain,
                          Attribute a, AttributePair pair, u32 m, bool verbose) {
    const i32 target = attribute_target(pair.weight, m);
    Optional<i32> rank_before;
    Optional<i32> points_before;
    if (verbose) {
        rank_before = rank_of(ctx, entity, pair.index);
        points_before = points_of(ctx, chain, pair.index);
    } else if (rank_of(ctx, entity, pair.index) == target) {
        return;
    }

    // The record's points are what the game keeps; the rank follows them. Without the chain
    // the rank is all that can be set.
    // A game without the function leaves the value as it is; the put-back tries again.
    if (chain)
        (void)ctx.script().call(script::character_points_set,
                                NativeArgs(chain.value().record, i32(pair.index), target));
    else
        (void)ctx.script().call(script::attribute_set, NativeArgs(entity, i32(pair.index), target));

    // The later readings are fetched from the game again rather than taken from target, so the
    // line also shows a write that had no effect.
    if (verbose) {
        mirel::log::write("durvik: {} attr={} ({}% -> target={}): rank {}->{}, char_pts {}->{}",
                          label(a), pair.index, m, target, shown(rank_before),
                          shown(rank_of(ctx, entity, pair.index)), shown(points_before),
                          shown(points_of(ctx, chain, pair.index)));
    } else if (a == Attribute::muscle || a == Attribute::weight) {
        // The body values are the ones the game changes most (eating, training): each
        // background correction is worth a line.
        mirel::log::write("durvik: lock: {} attr #{} -> {} (now {})", label(a), pair.index, target,
                          shown(rank_of(ctx, entity, pair.index)));
    }
}

// The field's current value decides the form of the target. For m of 60, a field at 3 gets the
// level (60 + 12) / 25 = 2, while one at 40 is taken as a percentage and gets 60. A registered
// field that can't be read is given a level.
void write_app_field(ModContext& ctx, Optional<CharacterChain> chain, Attribute a, u32 m,
                     bool verbose) {
    const u32 field = info(a).app_field;
    if (field == 0) return;
    const StatKey key = app_key(field, chain);
    if (!ctx.game().stat_exists(key)) {
        if (verbose)
            mirel::log::write("durvik: phone_fitness {} Stat(0x{:08X}, 0x{:08X}, 0x{:08X}) not "
                              "registered",
                              label(a), key.base, key.field, key.scope);
        return;
    }
    Optional<i32> before = ctx.game().stat_read_int(key);
    const i32 target = app_target(before, m);
    if (!verbose && before == target) return;
    // The game may drop the stat between the test and the write (a load in progress).
    bool ok = ctx.game().stat_exists(key) && ctx.game().stat_write_int(key, target).ok();
    Optional<i32> after = ctx.game().stat_read_int(key);
    mirel::log::write("durvik: phone_fitness {} Stat(0x{:08X}, 0x{:08X}, 0x{:08X}) {} -> "
                      "target={} (ok={}) -> {}",
                      label(a), key.base, key.field, key.scope, shown(before), target, ok,
                      shown(after));
}

// The records cover all attributes, so each call filters them by `a`. The slider value goes in as
// it is, neither weighted nor capped, and is_float picks the call that fits the stat's type.
void write_matched_stats(ModContext& ctx, const StatProbe& probe, Attribute a, u32 m) {
    for (const ProbeRecord& record : probe.records()) {
        if (record.attribute != a || !ctx.game().stat_exists(record.key)) continue;
        if (record.is_float)
            ctx.game().stat_write_float(record.key, float(m));
        else
            (void)ctx.game().stat_write_int(record.key, i32(m));
    }
}

bool app_field_holds(ModContext& ctx, Optional<CharacterChain> chain, Attribute a, u32 m) {
    const u32 field = info(a).app_field;
    if (field == 0) return true;
    const StatKey key = app_key(field, chain);
    if (!ctx.game().stat_exists(key)) return true;
    Optional<i32> now = ctx.game().stat_read_int(key);
    // A registered field that can't be read counts as not holding, unlike the unregistered one
    // above.
    if (!now) return false;
    // The split at 4 must agree with app_target's test for 5 or more, or a value just written
    // could be judged wrong. With m of 60, a field at 2 or 60 passes and one at 3 or 40 does not.
    return now.value() == (now.value() > 4 ? i32(capped(m)) : app_level(m));
}

// Only reads, so it can run before and after an apply. The app and companion values use the scope
// of the character in the chain; the aggregates use a fixed one and so keep the same keys for
// every character.
void log_fitness_snapshot(ModContext& ctx, Optional<CharacterChain> chain) {
    mirel::GameOps game = ctx.game();
    const u32 scope = fitness_scope(chain);
    auto app = [&](u32 field) { return game.stat_read_int(app_key(field, chain)); };
    auto aggregate = [&](u32 field) {
        return game.stat_read_int(StatKey{app_aggregate_base, field, app_aggregate_scope});
    };
    auto companion = [&](int n) {
        return game.stat_read_int(StatKey{muscle_companion_bases[n], app_field::muscle, scope});
    };
    mirel::log::write("durvik: phone_fitness snapshot (scope=0x{:08X}): MUSCLE={} CARDIO={} "
                      "FOCUS={} WEIGHT={} | agg MUSCLE={} CARDIO={} | MUSCLE companions ({}, {})",
                      scope, shown(app(app_field::muscle)), shown(app(app_field::cardio)),
                      shown(app(app_field::focus)), shown(app(app_field::weight)),
                      shown(aggregate(app_field::muscle)), shown(aggregate(app_field::cardio)),
                      shown(companion(0)), shown(companion(1)));
}

} // namespace durvik
