#include "durvik/game_now.h"

#include "durvik/script_functions.h"
#include "mirel/format.h"

namespace durvik {
namespace {

using mirel::format_into;
using mirel::NativeArgs;
using mirel::String;

// The row shows at most this many entries; the help text lists every one.
constexpr usize row_entries = 2;

constexpr Str nothing_to_check =
    "Game now: this game has no stat for it that the mod can read or set, so this slider "
    "changes nothing you can check.";

// Entries appended to a text and joined by `separator`, counted as they are added; each is
// formatted straight into the text.
class Joined {
  public:
    Joined(String& text, Str separator) : text_(text), separator_(separator) {}
    template <typename... Args>
    void add(Str tmpl, const Args&... args) {
        if (count_ > 0) text_.append(separator_);
        format_into(text_, tmpl, args...);
        ++count_;
    }
    // A fixed entry, copied as it is rather than read as a template.
    void add_text(Str entry) {
        if (count_ > 0) text_.append(separator_);
        text_.append(entry);
        ++count_;
    }
    usize count() const { return count_; }

  private:
    String& text_;
    Str separator_;
    usize count_ = 0;
};

} // namespace

void append_game_now(ModContext& ctx, StatProbe& probe, Attribute a, String& row_text,
                     String& help_text) {
    probe.run(ctx);
    const AttributeInfo& attribute = info(a);
    const Optional<CharacterChain> chain = character_chain(ctx);
    const usize help_start = help_text.size();
    help_text.append("Game now: ");
    Joined row(row_text, " ");
    Joined parts(help_text, ", ");

    if (attribute.app_field != 0) {
        // Read without asking whether the stat is registered: a read of a missing stat
        // simply fails.
        if (Optional<i32> app = ctx.game().stat_read_int(app_key(attribute.app_field, chain))) {
            row.add("app {}/4", app.value());
            parts.add("fitness app level {}/4", app.value());
        }
    }
    if (attribute.pair_count > 0) {
        if (Optional<PlayerEntity> player = player_entity(ctx)) {
            const AttributePair first = attribute.pairs[0];
            Optional<i32> rank = answer(ctx.script().call_int(
                script::attribute_rank_get, NativeArgs(player.value().handle, i32(first.index))));
            if (rank) {
                row.add("{}/{}", rank.value(), first.weight);
                parts.add("character attribute #{} rank {}/{}", first.index, rank.value(),
                          first.weight);
            }
        }
    }
    for (const ProbeRecord& record : probe.records()) {
        if (record.attribute != a) continue;
        // Each reading is formatted where it is shown, so no text is made for it in between.
        if (record.is_float) {
            Optional<float> read = ctx.game().stat_read_float(record.key);
            if (!read) continue;
            if (row.count() < row_entries) row.add("stat {:.0}", read.value());
            parts.add("stat {:08X}/{:08X} = {:.0}", record.key.base, record.key.scope,
                      read.value());
        } else {
            Optional<i32> read = ctx.game().stat_read_int(record.key);
            if (!read) continue;
            if (row.count() < row_entries) row.add("stat {}", read.value());
            parts.add("stat {:08X}/{:08X} = {}", record.key.base, record.key.scope, read.value());
        }
    }
    if (a == Attribute::lung)
        parts.add_text("sets how long you can stay under water (10 s at 0%, 1000 s at 100%)");

    if (row.count() == 0) {
        row_text.append("no game stat");
        help_text.truncate(help_start);
        help_text.append(nothing_to_check);
        return;
    }
    help_text.push('.');
}

GameNowTexts game_now(ModContext& ctx, StatProbe& probe, Attribute a) {
    GameNowTexts texts;
    append_game_now(ctx, probe, a, texts.row, texts.help);
    return texts;
}

} // namespace durvik
