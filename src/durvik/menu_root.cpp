#include "durvik/menu_root.h"

#include "durvik/game_now.h"
#include "sys/format.h"

namespace durvik {
namespace {

using mirel::format;
using mirel::format_into;
using mirel::Native;
using mirel::NativeArgs;
using mirel::Row;
using mirel::RowKind;
using mirel::String;
namespace command = mirel::command;
namespace engine = mirel::engine;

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

Row fixed_row(const FixedRow& fixed, RowKind kind, Str value) {
    Row row = Row::make(fixed.label, kind);
    row.set_value(value);
    row.set_help(fixed.help);
    return row;
}

RowKind switch_kind(bool on) {
    return on ? RowKind::switch_on : RowKind::switch_off;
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

Row attribute_row(ModState& state, Attribute a) {
    Row row = Row::make(label(a), RowKind::submenu);
    append_attribute_value(row.value, state, a);
    row.help.append(info(a).help);
    row.help.push(' ');
    append_game_now(state.natives, state.probe, a, row.value, row.help);
    return row;
}

String focus_meter_text(NativeTable& natives) {
    engine::build_native_table(natives);
    Optional<PlayerEntity> player = player_entity();
    if (!player) return String("--");
    const ScriptHandle entity = player.value().handle;
    Optional<float> meter =
        command::get_float(natives[Native::ability_meter], NativeArgs(entity, 0));
    if (!meter) return String("--");
    float percent = meter.value() * 100.0f;
    // Compared this way round, a reading that is not a number shows as 0%, not as "NaN%".
    if (!(percent > 0.0f)) percent = 0.0f;
    if (percent > 100.0f) percent = 100.0f;
    bool active =
        command::get_bool(natives[Native::ability_active], NativeArgs(entity, 0)).value_or(false);
    return format("{:.0}%{}", percent, active ? Str(" ACT") : Str(""));
}

} // namespace

mirel::Page root_page(ModState& state) {
    mirel::Vec<Row> rows;
    rows.reserve(root_row::first_attribute + attribute_count);
    rows.push(fixed_row(max_all_row, RowKind::button, "100%"));
    rows.push(
        fixed_row(focus_row, switch_kind(state.infinite_focus), focus_meter_text(state.natives)));
    rows.push(fixed_row(stamina_row, switch_kind(state.infinite_stamina), ""));
    rows.push(fixed_row(lock_row, switch_kind(state.lock), ""));
    for (Attribute a : fixed_order) rows.push(attribute_row(state, a));
    mirel::Page page = mirel::Page::make(title, std::move(rows));
    page.id = root_page_id;
    return page;
}

} // namespace durvik
