#include "durvik/menu_events.h"

#include "durvik/applying.h"
#include "durvik/choices.h"
#include "durvik/effects.h"
#include "durvik/menu_picker.h"
#include "durvik/menu_root.h"
#include "durvik/notices.h"
#include "durvik/upkeep.h"
#include "mirel/format.h"

namespace durvik {
namespace {

using mirel::MenuEvent;
using mirel::ModContext;
using mirel::Page;
using mirel::PageStack;

constexpr Str stamina_on = "Infinite Stamina: ON";
constexpr Str stamina_off = "Infinite Stamina: OFF";
constexpr Str weight_to_game = "Body: Weight: the game decides again";
constexpr Str lock_reason = "Lock on";

// A rebuilt picker is the fresh one, selection and scroll too: after a pick the player is on
// the picked row, and the old scroll would show the page out of place.
void replace_top(PageStack& pages, Page page) {
    if (!pages.empty()) pages.top() = std::move(page);
}

// Back from a picker tells the mod nothing, so the root page under it is brought up to date
// with every pick.
void refresh_root_below(ModState& state, ModContext& ctx, PageStack& pages) {
    if (pages.size() >= 2 && pages.at(0).id == root_page_id)
        refresh_root_page(state, ctx, pages.at(0));
}

void show_root_in_place(ModState& state, ModContext& ctx, PageStack& pages) {
    if (!pages.empty()) refresh_root_page(state, ctx, pages.top());
}

void switch_infinite_focus(ModState& state, ModContext& ctx, bool on) {
    state.infinite_focus = on;
    save_choices(state, ctx);
    if (!on) {
        // The meters keep what they hold and drain as the game decides.
        (void)ctx.notify(focus_switched(false));
        return;
    }
    if (Optional<PlayerEntity> player = player_entity(ctx))
        meter_set_up(ctx, player.value().handle);
    (void)ctx.notify(focus_switched(true));
}

void switch_infinite_stamina(ModState& state, ModContext& ctx, bool on) {
    state.infinite_stamina = on;
    save_choices(state, ctx);
    if (on) {
        // The upkeep starts now rather than at the next timer tick.
        mod_tick(state, ctx);
        (void)ctx.notify(stamina_on);
        return;
    }
    if (Optional<PlayerEntity> player = player_entity(ctx)) stamina_restore(ctx, player.value());
    (void)ctx.notify(stamina_off);
}

void switch_lock(ModState& state, ModContext& ctx, bool on) {
    state.lock = on;
    if (on) {
        state.chosen = all_attributes;
        apply_all(state, ctx, true);
        start_put_back(state, lock_reason);
    }
    save_choices(state, ctx);
}

void root_toggled(ModState& state, ModContext& ctx, PageStack& pages, u32 row, bool on) {
    switch (row) {
    case root_row::infinite_focus:
        switch_infinite_focus(state, ctx, on);
        break;
    case root_row::infinite_stamina:
        switch_infinite_stamina(state, ctx, on);
        break;
    case root_row::lock:
        switch_lock(state, ctx, on);
        break;
    default:
        return;
    }
    show_root_in_place(state, ctx, pages);
}

void root_activated(ModState& state, ModContext& ctx, PageStack& pages, u32 row) {
    if (row == root_row::max_all) {
        max_all(state, ctx);
        save_choices(state, ctx);
        (void)ctx.notify(max_all_done);
        show_root_in_place(state, ctx, pages);
        return;
    }
    if (row < root_row::first_attribute || row >= root_row::first_attribute + attribute_count)
        return;
    pages.push(picker_page(state, ctx, fixed_order[row - root_row::first_attribute]));
}

void pick_level(ModState& state, ModContext& ctx, PageStack& pages, Attribute a, u32 row) {
    const u8 level = u8(row * picker_step);
    state.sliders[u8(a)] = level;
    if (a == Attribute::weight) state.weight_set = true;
    state.chosen |= bit(a);
    apply(state, ctx, a, true);
    if (!holds(state, ctx, a)) {
        // Put back from the next pass on, 3 s from now.
        state.pending |= bit(a);
        state.retry_ticks = 0;
        state.tries = 0;
    }
    save_choices(state, ctx);
    (void)ctx.notify(mirel::format("{}: {}%", label(a), level));
    replace_top(pages, picker_page(state, ctx, a));
    refresh_root_below(state, ctx, pages);
}

void leave_weight_to_game(ModState& state, ModContext& ctx, PageStack& pages) {
    state.weight_set = false;
    state.chosen &= AttributeMask(~bit(Attribute::weight));
    state.pending &= AttributeMask(~bit(Attribute::weight));
    save_choices(state, ctx);
    (void)ctx.notify(weight_to_game);
    replace_top(pages, picker_page(state, ctx, Attribute::weight));
    refresh_root_below(state, ctx, pages);
}

void picker_activated(ModState& state, ModContext& ctx, PageStack& pages, u32 row) {
    const Attribute a = Attribute(state.picker_attribute);
    if (row < picker_levels)
        pick_level(state, ctx, pages, a, row);
    else if (row == game_decides_row && a == Attribute::weight)
        leave_weight_to_game(state, ctx, pages);
}

} // namespace

void handle_menu_event(ModState& state, ModContext& ctx, PageStack& pages, const MenuEvent& event) {
    if (event.page_id == root_page_id) {
        if (event.kind == MenuEvent::Kind::Activated)
            root_activated(state, ctx, pages, event.row);
        else if (event.kind == MenuEvent::Kind::Toggled)
            root_toggled(state, ctx, pages, event.row, event.state);
    } else if (event.page_id == picker_page_id && event.kind == MenuEvent::Kind::Activated) {
        picker_activated(state, ctx, pages, event.row);
    }
}

} // namespace durvik
