/*
 * Copies the choices between ModState and the store, one key per slider plus the switches and the
 * chosen mask. Loading overwrites the state, so a change must come after read_choices_once or the
 * first load could undo it. Saving goes through the whole state each time, and a failed write is
 * logged without stopping the rest.
 */
#include "durvik/choices.h"

namespace durvik {
namespace {

using mirel::i64;
using mirel::ModContext;
using mirel::Status;

void report(Status status, Str key) {
    if (!status) mirel::log::write("durvik: can't store `{}`: {}", key, status.error().text());
}

bool stored_true(ModContext& ctx, Str key) {
    return ctx.store().get_bool(key).value_or(false);
}

} // namespace

void load_choices(ModState& state, ModContext& ctx) {
    bool muscle_read = false;
    for (Attribute a : fixed_order) {
        Optional<i64> value = ctx.store().get_int(info(a).store_key);
        if (!value) continue;
        i64 v = value.value();
        // Clamped while still 64 bits wide: 300 becomes 100 here, but cut to u8 first it would be
        // 44.
        state.sliders[u8(a)] = u8(v < 0 ? 0 : v > 100 ? 100 : v);
        muscle_read |= a == Attribute::muscle;
    }
    // The body's muscle goes with the strength until the player picks it apart.
    if (!muscle_read) state.sliders[u8(Attribute::muscle)] = state.slider(Attribute::strength);
    state.weight_set = ctx.store().get_int(info(Attribute::weight).store_key).has_value();
    state.infinite_focus = stored_true(ctx, infinite_focus_key);
    state.infinite_stamina = stored_true(ctx, infinite_stamina_key);
    state.lock = stored_true(ctx, lock_key);
    // The lock must be read before this, as it decides the fallback: without a stored mask, a lock
    // that is on counts every attribute as chosen, the weight included. Stored bits above 10 are
    // dropped.
    if (Optional<i64> chosen = ctx.store().get_int(chosen_key))
        state.chosen = AttributeMask(chosen.value() & all_attributes);
    else
        state.chosen = state.lock ? all_attributes : 0;
    state.choices_read = true;
}

void read_choices_once(ModState& state, ModContext& ctx) {
    if (!state.choices_read) load_choices(state, ctx);
}

void save_choices(const ModState& state, ModContext& ctx) {
    for (Attribute a : fixed_order) {
        Str key = info(a).store_key;
        // Removing the key is what makes the next load find weight_set false.
        if (a == Attribute::weight && !state.weight_set)
            ctx.store().remove(key);
        else
            report(ctx.store().set_uint(key, state.slider(a)), key);
    }
    report(ctx.store().set_bool(infinite_focus_key, state.infinite_focus), infinite_focus_key);
    report(ctx.store().set_bool(infinite_stamina_key, state.infinite_stamina),
           infinite_stamina_key);
    report(ctx.store().set_bool(lock_key, state.lock), lock_key);
    report(ctx.store().set_uint(chosen_key, state.chosen), chosen_key);
}

} // namespace durvik
