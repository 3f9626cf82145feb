#include "durvik/menu_root.h"

#include "durvik/game_now.h"
#include "durvik/script_functions.h"
#include "mirel/format.h"

namespace durvik {
namespace {

using mirel::format_into;
using mirel::NativeArgs;
using mirel::Row;
using mirel::RowKind;
using mirel::String;

constexpr Str title = "Durvik";

struct FixedRow {
    Str label;
    Str help;
};

constexpr FixedRow max_all_row = {
    "Max All Fitness Stats (1-Click)",
    "Sets every stat below to 100% (Body: Weight excepted) and fills the Focus meter."};
constexpr FixedRow focus_row = {"Infinite Focus / Special Ability",
                                "Continuously fills and unlocks Special Ability / Focus meter"};
constexpr FixedRow stamina_row = {"Infinite Stamina (Zero Depletion)",
                                  "Disables stamina drain and sets recharge multiplier to 10.0x"};
constexpr FixedRow lock_row = {
    "Keep Custom Stat Levels Locked",
    "Every 3 seconds, puts your slider values back if the game changed them (training, eating, "
    "missions). Off: the values you picked are still put back after every load, but the game "
    "may change them while you play."};

// Texts are rewritten rather than replaced, so a row rebuilt in place keeps their room.
void set_text(String& text, Str value) {
    text.clear();
    text.append(value);
}

void write_fixed_row(Row& row, const FixedRow& fixed, RowKind kind, Str value) {
    set_text(row.label, fixed.label);
    row.kind = kind;
    set_text(row.value, value);
    set_text(row.help, fixed.help);
}

RowKind switch_kind(bool on) {
    return on ? RowKind::SwitchOn : RowKind::SwitchOff;
}

// "100% | app 4/4 100/100"; "game | ..." while the game decides the weight.
void append_attribute_value(String& out, const ModState& state, Attribute a) {
    if (a == Attribute::weight && !state.weight_set)
        out.append("game | ");
    else if (state.pending & bit(a))
        format_into(out, "{}% applying… | ", state.slider(a));
    else
        format_into(out, "{}% | ", state.slider(a));
}

void write_attribute_row(Row& row, ModState& state, ModContext& ctx, Attribute a) {
    set_text(row.label, label(a));
    row.kind = RowKind::Submenu;
    row.value.clear();
    append_attribute_value(row.value, state, a);
    set_text(row.help, info(a).help);
    row.help.push(' ');
    append_game_now(ctx, state.probe, a, row.value, row.help);
}

void write_focus_meter(String& out, ModContext& ctx) {
    out.clear();
    Optional<PlayerEntity> player = player_entity(ctx);
    if (!player) {
        out.append("--");
        return;
    }
    const ScriptHandle entity = player.value().handle;
    Optional<float> meter =
        answer(ctx.script().call_float(script::ability_meter, NativeArgs(entity, 0)));
    if (!meter) {
        out.append("--");
        return;
    }
    float percent = meter.value() * 100.0f;
    // Compared this way round, a reading that is not a number shows as 0%, not as "NaN%".
    if (!(percent > 0.0f)) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    bool active = answer(ctx.script().call_bool(script::ability_active, NativeArgs(entity, 0)))
                      .value_or(false);
    format_into(out, "{:.0}%{}", percent, active ? Str(" ACT") : Str(""));
}

constexpr usize root_row_count = root_row::first_attribute + attribute_count;

void write_root_rows(ModState& state, ModContext& ctx, mirel::Vec<Row>& rows) {
    rows.truncate(root_row_count);
    rows.reserve(root_row_count);
    while (rows.size() < root_row_count) rows.push(Row{});
    write_fixed_row(rows[root_row::max_all], max_all_row, RowKind::Button, "100%");
    Row& focus = rows[root_row::infinite_focus];
    write_fixed_row(focus, focus_row, switch_kind(state.infinite_focus), "");
    write_focus_meter(focus.value, ctx);
    write_fixed_row(rows[root_row::infinite_stamina], stamina_row,
                    switch_kind(state.infinite_stamina), "");
    write_fixed_row(rows[root_row::lock], lock_row, switch_kind(state.lock), "");
    for (usize i = 0; i < attribute_count; ++i)
        write_attribute_row(rows[root_row::first_attribute + i], state, ctx, fixed_order[i]);
}

} // namespace

mirel::Page root_page(ModState& state, ModContext& ctx) {
    mirel::Vec<Row> rows;
    write_root_rows(state, ctx, rows);
    mirel::Page page = mirel::Page::make(title, std::move(rows));
    page.id = root_page_id;
    return page;
}

void refresh_root_page(ModState& state, ModContext& ctx, mirel::Page& page) {
    set_text(page.title, title);
    mirel::Vec<Row> rows = std::move(page.rows);
    write_root_rows(state, ctx, rows);
    page.replace_rows(std::move(rows));
}

} // namespace durvik
