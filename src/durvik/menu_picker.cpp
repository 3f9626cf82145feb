#include "durvik/menu_picker.h"

#include "durvik/game_now.h"
#include "durvik/script_functions.h"
#include "mirel/format.h"

namespace durvik {
namespace {

using mirel::format;
using mirel::NativeArgs;
using mirel::Row;
using mirel::RowKind;
using mirel::String;

constexpr Str selected_value = "selected";
constexpr Str game_decides_label = "Don't change (the game decides)";
constexpr Str game_decides_help =
    "The mod stops setting your weight; eating and exercise change it as usual.";

// What the game holds for the attribute's first character attribute, each when it reads.
struct RankAndPoints {
    Optional<i32> rank;
    Optional<i32> points;
};

RankAndPoints rank_and_points(ModContext& ctx, Attribute a) {
    const AttributeInfo& attribute = info(a);
    if (attribute.pair_count == 0) return {};
    const i32 index = attribute.pairs[0].index;
    RankAndPoints read;
    if (Optional<PlayerEntity> player = player_entity(ctx))
        read.rank = answer(ctx.script().call_int(script::attribute_rank_get,
                                                 NativeArgs(player.value().handle, index)));
    if (Optional<CharacterChain> chain = character_chain(ctx))
        read.points = answer(ctx.script().call_int(script::character_points_get,
                                                   NativeArgs(chain.value().record, index)));
    return read;
}

// "Strength (melee) (80% | Rank 80 | Pts 80)", leaving out what can't be read.
String picker_title(const ModState& state, ModContext& ctx, Attribute a) {
    String title = format("{} ({}%", label(a), state.slider(a));
    if (state.pending & bit(a)) title.append(" applying…");
    RankAndPoints read = rank_and_points(ctx, a);
    if (read.rank) title.append(format(" | Rank {}", read.rank.value()));
    if (read.points) title.append(format(" | Pts {}", read.points.value()));
    title.append(")");
    return title;
}

// "30%  [|||.......] 30%"
String level_label(u32 level) {
    const usize bars = level / picker_step;
    String text = format("{}%  [", level);
    text.append_repeated('|', bars);
    text.append_repeated('.', picker_levels - 1 - bars);
    text.append(format("] {}%", level));
    return text;
}

bool game_decides(const ModState& state, Attribute a) {
    return a == Attribute::weight && !state.weight_set;
}

// A level no row has (a hand-edited store) starts on the top row.
u32 selected_row(const ModState& state, Attribute a, u32 row_count) {
    u32 row = picker_levels - 1;
    if (game_decides(state, a))
        row = game_decides_row;
    else if (state.slider(a) % picker_step == 0 && state.slider(a) <= 100)
        row = state.slider(a) / picker_step;
    return row < row_count ? row : row_count - 1;
}

} // namespace

mirel::Page picker_page(ModState& state, ModContext& ctx, Attribute a) {
    state.picker_attribute = u8(a);
    GameNowTexts now = game_now(ctx, state.probe, a);
    const String help = format("{} {}", info(a).help, now.help);

    mirel::Vec<Row> rows;
    for (u32 r = 0; r < picker_levels; ++r) {
        const u32 level = r * picker_step;
        Row row = Row::make(level_label(level), RowKind::Button);
        if (level == state.slider(a) && !game_decides(state, a)) row.set_value(selected_value);
        row.help = help.clone();
        rows.push(std::move(row));
    }
    if (a == Attribute::weight) {
        Row row = Row::make(game_decides_label, RowKind::Button);
        if (game_decides(state, a)) row.set_value(selected_value);
        row.help = format("{} {}", game_decides_help, now.help);
        rows.push(std::move(row));
    }

    const u32 count = u32(rows.size());
    mirel::Page page = mirel::Page::make(picker_title(state, ctx, a), std::move(rows));
    page.id = picker_page_id;
    page.selected = selected_row(state, a, count);
    page.follow_selection();
    return page;
}

} // namespace durvik
