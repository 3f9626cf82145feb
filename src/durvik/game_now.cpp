#include "durvik/game_now.h"

#include "sys/format.h"

namespace durvik {
namespace {

using mirel::format;
using mirel::Native;
using mirel::NativeArgs;
using mirel::String;
namespace command = mirel::command;
namespace engine = mirel::engine;

// The row shows at most this many entries; the help text lists every one.
constexpr usize row_entries = 2;

constexpr Str nothing_to_check =
    "Game now: this game has no stat for it that the mod can read or set, so this slider "
    "changes nothing you can check.";

// Entries joined by `separator`, counted as they are added.
class Joined {
  public:
    explicit Joined(Str separator) : separator_(separator) {}
    void add(Str entry) {
        if (count_ > 0) text_.append(separator_);
        text_.append(entry);
        ++count_;
    }
    usize count() const { return count_; }
    String& text() { return text_; }

  private:
    Str separator_;
    String text_;
    usize count_ = 0;
};

} // namespace

GameNowTexts game_now(NativeTable& natives, StatProbe& probe, Attribute a) {
    engine::build_native_table(natives);
    probe.run();
    const AttributeInfo& attribute = info(a);
    const Optional<CharacterChain> chain = engine::character_chain(natives);
    Joined row(" ");
    Joined parts(", ");

    if (attribute.app_field != 0) {
        // Read without asking whether the stat is registered: a read of a missing stat
        // simply fails.
        if (Optional<i32> app = engine::stat_read_int(app_key(attribute.app_field, chain))) {
            row.add(format("app {}/4", app.value()));
            parts.add(format("fitness app level {}/4", app.value()));
        }
    }
    if (attribute.pair_count > 0) {
        if (Optional<PlayerEntity> player = player_entity()) {
            const AttributePair first = attribute.pairs[0];
            Optional<i32> rank =
                command::get_int(natives[Native::attribute_rank_get],
                                 NativeArgs(player.value().handle, i32(first.index)));
            if (rank) {
                row.add(format("{}/{}", rank.value(), first.weight));
                parts.add(format("character attribute #{} rank {}/{}", first.index, rank.value(),
                                 first.weight));
            }
        }
    }
    for (const ProbeRecord& record : probe.records()) {
        if (record.attribute != a) continue;
        String value;
        if (record.is_float) {
            Optional<float> read = engine::stat_read_float(record.key);
            if (!read) continue;
            value = format("{:.0}", read.value());
        } else {
            Optional<i32> read = engine::stat_read_int(record.key);
            if (!read) continue;
            value = format("{}", read.value());
        }
        if (row.count() < row_entries) row.add(format("stat {}", value));
        parts.add(format("stat {:08X}/{:08X} = {}", record.key.base, record.key.scope, value));
    }
    if (a == Attribute::lung)
        parts.add("sets how long you can stay under water (10 s at 0%, 1000 s at 100%)");

    if (row.count() == 0) return GameNowTexts{String("no game stat"), String(nothing_to_check)};
    return GameNowTexts{std::move(row.text()), format("Game now: {}.", parts.text())};
}

} // namespace durvik
