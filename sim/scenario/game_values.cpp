/*
 * Gives names to values of the simulated game, so that text such as `health` or `meter.1.level`
 * can be resolved and then read or written. One static table holds a row per kind of value with
 * its name pattern and, for most rows, a reader and a writer. game_value matches text against the
 * patterns and returns the kind with its index or name; value_row leads from the kind back to the
 * row. Writers return null on success or a message that says why the value was refused.
 */
#include "scenario/game_values.h"

#include "game/model.h"
#include "game/world_model.h"

#include <charconv>
#include <cmath>
#include <string>

namespace sim::scenario {
namespace {

using K = GameValue::Kind;
using game::Entity;
using game::GameModel;

constexpr const char* no_player = "there is no player";
constexpr const char* no_vehicle = "the player is in no vehicle";
constexpr const char* no_waypoint = "there is no waypoint";

// Shared by two rows: position takes all three names, while waypoint has a count of 2 and so stops
// before z.
constexpr const char* axes[] = {"x", "y", "z"};
constexpr const char* ui_sides[] = {"width", "height"};
constexpr const char* subtitle_counts[] = {"showing", "shown", "removed"};
// Runs parallel to entity_kind_of below: the index found from a name here picks the kind there, so
// both need the same order.
constexpr const char* entity_kinds[] = {"ped", "vehicle", "building"};
constexpr game::EntityKind entity_kind_of[] = {game::EntityKind::ped, game::EntityKind::vehicle,
                                               game::EntityKind::building};

// Where a value comes only from what a command does, `set` says which command to use.
template <const char* Why>
const char* refuse(GameModel&, Entity*, std::uint32_t, double) {
    return Why;
}
// These reasons are named arrays because a string literal can't be a template argument, while the
// address of a static array can.
constexpr char by_enter[] = "the player takes and leaves seats by `enter` and `leave`";
constexpr char by_weapon[] = "armed follows the weapon in hand: set weapon";
constexpr char by_spawn[] = "entities come and go by `spawn` and `remove`";
constexpr char by_waypoint[] =
    "the waypoint is placed by `waypoint` and cleared by `clear-waypoint`";
constexpr char by_mods[] = "the game's subtitle display shows what the mods give it";

// A switch of the speech world, by member.
template <bool game::SpeechWorld::*Field>
const char* read_switch(GameModel& m, const Entity*, std::uint32_t, double& out) {
    // The member is a template argument, so one body serves several switches and still yields a
    // plain function for the table.
    out = m.world.speech.*Field ? 1 : 0;
    return nullptr;
}
template <bool game::SpeechWorld::*Field>
const char* write_switch(GameModel& m, Entity*, std::uint32_t, double n) {
    m.world.speech.*Field = n != 0;
    return nullptr;
}

// An empty hand may be stored as 0 or as game::unarmed. Both read as unarmed here, which keeps the
// weapon and armed rows in agreement.
std::uint32_t in_hand(const Entity& p) {
    return p.world.in_hand ? p.world.in_hand : game::unarmed;
}

// Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -0.4 gives 0. Range
// checks on the result therefore let a small negative fraction through as 0.
std::int32_t whole(double n) {
    return std::int32_t(std::llround(n));
}

// Fields of the ped, by member.
template <auto Field>
double read_field(const Entity& p, std::uint32_t) {
    return double(p.*Field);
}
template <auto Field>
const char* write_float(Entity& p, std::uint32_t, double n) {
    p.*Field = float(n);
    return nullptr;
}
template <auto Field>
const char* write_whole(Entity& p, std::uint32_t, double n) {
    p.*Field = whole(n);
    return nullptr;
}

// A row has two possible pairs of functions. The first pair works on a ped reference, so it needs
// a ped to exist; the second takes the whole model and a ped pointer that may be null, and its
// reader can refuse with a message. The points, app and stat rows have neither pair and serve for
// name matching alone. Row order matters twice: game_value takes the first match, and value_row
// falls back on the first row.
constexpr ValueRow rows[] = {
    {K::rank, "rank.N", game::attribute_count,
     [](const Entity& p, std::uint32_t i) { return double(p.rank[i]); },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         p.rank[i] = whole(n);
         return nullptr;
     }},
    {K::points, "points.N", game::attribute_count},
    {K::app, "app.FIELD", 4, nullptr, nullptr, false, app_fields},
    {K::stat, "stat.NAME"},
    {K::stamina, "stamina", 0, read_field<&Entity::stamina>, write_float<&Entity::stamina>, true},
    {K::stamina_drain, "stamina_drain", 0, read_field<&Entity::stamina_drain>,
     write_float<&Entity::stamina_drain>, true},
    {K::stamina_recharge, "stamina_recharge", 0, read_field<&Entity::stamina_recharge>,
     write_float<&Entity::stamina_recharge>, true},
    {K::health, "health", 0, read_field<&Entity::health>, write_whole<&Entity::health>, true},
    {K::max_health, "max_health", 0, read_field<&Entity::max_health>,
     [](Entity& p, std::uint32_t, double n) -> const char* {
         // Checked while the number is still signed: cast straight to unsigned, -1 would become
         // 4294967295.
         if (whole(n) < 0) return "a maximum health below 0";
         p.max_health = std::uint32_t(whole(n));
         return nullptr;
     },
     true},
    {K::lung, "lung", 0, read_field<&Entity::lung_capacity>, write_float<&Entity::lung_capacity>,
     true},
    {K::shooting, "shooting", 0, read_field<&Entity::shooting>, write_whole<&Entity::shooting>,
     true},
    {K::meter, "meter.N", 2,
     [](const Entity& p, std::uint32_t i) { return double(p.meters[i].fill) * 100.0; },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         // The value is a percentage outside and a fraction inside: writing 75 stores 0.75, and
         // the reader multiplies it back to 75.
         p.meters[i].fill = float(n / 100.0);
         return nullptr;
     }},
    {K::meter_level, "meter.N.level", 2,
     [](const Entity& p, std::uint32_t i) { return double(p.meters[i].level); },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         p.meters[i].level = whole(n);
         return nullptr;
     }},
    {K::meter_unlocked, "meter.N.unlocked", 2,
     [](const Entity& p, std::uint32_t i) { return p.meters[i].unlocked ? 1.0 : 0.0; },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         p.meters[i].unlocked = n != 0;
         return nullptr;
     }},
    {K::flag, "flag.N", 0x10000,
     [](const Entity& p, std::uint32_t i) {
         // Looked up with find, since indexing the map would add an entry just by reading. A flag
         // that was never set reads as 0, the same as one set to off.
         auto it = p.flags.find(i);
         return it != p.flags.end() && it->second ? 1.0 : 0.0;
     },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         p.flags[i] = n != 0;
         return nullptr;
     }},
    {K::wanted,
     "wanted",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel& m, const Entity*, std::uint32_t, double& out) -> const char* {
         out = m.world.player.wanted_level;
         return nullptr;
     },
     [](GameModel& m, Entity*, std::uint32_t, double n) -> const char* {
         if (whole(n) < 0) return "a wanted level below 0";
         m.world.player.wanted_level = whole(n);
         return nullptr;
     }},
    // Interior 0 is the outside, so setting it is going inside or out.
    {K::interior,
     "interior",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel& m, const Entity*, std::uint32_t, double& out) -> const char* {
         // The stored interior number counts only while the player is inside; outside, the value
         // reads 0 whatever the field holds.
         out = m.world.player.inside ? m.world.player.interior : 0;
         return nullptr;
     },
     [](GameModel& m, Entity*, std::uint32_t, double n) -> const char* {
         if (whole(n) < 0) return "an interior below 0";
         // Both fields come from the same rounded number, so they can't disagree: 0.4 rounds to 0
         // and means outside, not inside interior 0.
         m.world.player.inside = whole(n) != 0;
         m.world.player.interior = std::uint32_t(whole(n));
         return nullptr;
     }},
    {K::in_vehicle,
     "in_vehicle",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel&, const Entity* p, std::uint32_t, double& out) -> const char* {
         if (!p) return no_player;
         out = p->world.vehicle ? 1 : 0;
         return nullptr;
     },
     refuse<by_enter>},
    {K::seat,
     "seat",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel&, const Entity* p, std::uint32_t, double& out) -> const char* {
         if (!p) return no_player;
         // A seat number means nothing on foot, so the reader refuses instead of returning a
         // number that could pass for a real seat.
         if (!p->world.vehicle) return no_vehicle;
         out = p->world.seat;
         return nullptr;
     },
     refuse<by_enter>},
    {K::weapon,
     "weapon",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel&, const Entity* p, std::uint32_t, double& out) -> const char* {
         if (!p) return no_player;
         out = in_hand(*p);
         return nullptr;
     },
     [](GameModel&, Entity* p, std::uint32_t, double n) -> const char* {
         if (!p) return no_player;
         // Hashes use the full unsigned range, so whole() won't do: anything above 2147483647
         // would not fit its signed result. A double holds each 32-bit integer exactly, so
         // comparing with floor is enough to refuse fractions. A hash of 0 is accepted and reads
         // back as unarmed.
         if (n < 0 || n > 0xFFFFFFFF || n != std::floor(n)) return "a weapon hash not of 32 bits";
         p->world.in_hand = std::uint32_t(n);
         return nullptr;
     }},
    {K::armed,
     "armed",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel&, const Entity* p, std::uint32_t, double& out) -> const char* {
         if (!p) return no_player;
         // Derived from the weapon in hand and not stored, which is why the writer below refuses
         // and points to the weapon value.
         out = in_hand(*p) != game::unarmed ? 1 : 0;
         return nullptr;
     },
     refuse<by_weapon>},
    {K::position, "position.FIELD", 3, nullptr, nullptr, false, axes,
     [](GameModel&, const Entity* p, std::uint32_t i, double& out) -> const char* {
         if (!p) return no_player;
         out = p->world.position[i];
         return nullptr;
     },
     [](GameModel&, Entity* p, std::uint32_t i, double n) -> const char* {
         if (!p) return no_player;
         p->world.position[i] = float(n);
         return nullptr;
     }},
    {K::waypoint,
     "waypoint",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel& m, const Entity*, std::uint32_t, double& out) -> const char* {
         out = m.world.player.waypoint ? 1 : 0;
         return nullptr;
     },
     refuse<by_waypoint>},
    {K::waypoint_at, "waypoint.FIELD", 2, nullptr, nullptr, false, axes,
     [](GameModel& m, const Entity*, std::uint32_t i, double& out) -> const char* {
         // The coordinates exist only while a waypoint is set. The writer makes the same check, so
         // it can move a waypoint but never place one.
         if (!m.world.player.waypoint) return no_waypoint;
         out = i == 0 ? m.world.player.waypoint_x : m.world.player.waypoint_y;
         return nullptr;
     },
     [](GameModel& m, Entity*, std::uint32_t i, double n) -> const char* {
         if (!m.world.player.waypoint) return no_waypoint;
         (i == 0 ? m.world.player.waypoint_x : m.world.player.waypoint_y) = float(n);
         return nullptr;
     }},
    // The player may switch the language in the game's settings; only one it has will do.
    {K::language,
     "language",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel& m, const Entity*, std::uint32_t, double& out) -> const char* {
         out = m.world.languages.current;
         return nullptr;
     },
     [](GameModel& m, Entity*, std::uint32_t, double n) -> const char* {
         for (const auto& slot : m.world.languages.slots)
             if (slot.id != 0 && double(slot.id) == n) {
                 m.world.languages.current = slot.id;
                 return nullptr;
             }
         return "no language of the game has that id";
     }},
    {K::settings_busy,
     "settings_busy",
     0,
     nullptr,
     nullptr,
     true,
     {},
     [](GameModel& m, const Entity*, std::uint32_t, double& out) -> const char* {
         out = m.world.languages.settings_busy ? 1 : 0;
         return nullptr;
     },
     [](GameModel& m, Entity*, std::uint32_t, double n) -> const char* {
         m.world.languages.settings_busy = n != 0;
         return nullptr;
     }},
    {K::entities, "entities.FIELD", 3, nullptr, nullptr, false, entity_kinds,
     [](GameModel& m, const Entity*, std::uint32_t i, double& out) -> const char* {
         // Counted afresh at each read by walking the entities; each one of the wanted kind adds
         // 1. There is no stored total to keep up to date.
         out = 0;
         for (const Entity* e : m.entities()) out += e->kind == entity_kind_of[i];
         return nullptr;
     },
     refuse<by_spawn>},
    {K::paused,
     "paused",
     0,
     nullptr,
     nullptr,
     false,
     {},
     read_switch<&game::SpeechWorld::paused>,
     write_switch<&game::SpeechWorld::paused>},
    {K::cutscene,
     "cutscene",
     0,
     nullptr,
     nullptr,
     false,
     {},
     read_switch<&game::SpeechWorld::cutscene>,
     write_switch<&game::SpeechWorld::cutscene>},
    // One size for the movie view and the speech host's reads.
    {K::ui_size, "ui.FIELD", 2, nullptr, nullptr, false, ui_sides,
     [](GameModel& m, const Entity*, std::uint32_t i, double& out) -> const char* {
         out = i == 0 ? m.movie_store.ui_width : m.movie_store.ui_height;
         return nullptr;
     },
     [](GameModel& m, Entity*, std::uint32_t i, double n) -> const char* {
         // The size is stored as a float and isn't rounded, so here even -0.4 is refused, unlike
         // in the rows that round first.
         if (n < 0) return "a UI size below 0";
         (i == 0 ? m.movie_store.ui_width : m.movie_store.ui_height) = float(n);
         return nullptr;
     }},
    {K::subtitles, "subtitles.FIELD", 3, nullptr, nullptr, false, subtitle_counts,
     [](GameModel& m, const Entity*, std::uint32_t i, double& out) -> const char* {
         const game::SubtitleDisplay& d = m.world.speech.subtitles;
         // The choice by index follows the order of subtitle_counts: 0 is showing, 1 shown, 2
         // removed.
         out = i == 0 ? double(d.showing.size()) : i == 1 ? d.shown_count() : d.removed_count();
         return nullptr;
     },
     refuse<by_mods>},
};

// Accepts decimal digits alone, with nothing before or after. `1x` stops short of the end, `-1`,
// `+1` and an empty text don't parse, and a number too large for 32 bits reports an error; all of
// them give no index. The count is exclusive, so with 2 just 0 and 1 pass.
std::optional<std::uint32_t> index_below(std::string_view s, std::uint32_t count) {
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v >= count) return std::nullopt;
    return v;
}

} // namespace

// The span views the static table, so it stays valid for the whole run, as do references from
// value_row.
std::span<const ValueRow> value_rows() {
    return rows;
}

const ValueRow& value_row(GameValue::Kind kind) {
    for (const ValueRow& row : rows)
        if (row.kind == kind) return row;
    // Reached only for a kind without a row: the caller gets the rank row, not an error, so a new
    // kind needs its row above.
    return rows[0];
}

// Tries the rows in order. A pattern splits at its placeholder into a head and a tail; the text
// must have both, and what lies between is read as a stat name, a field name or a number,
// depending on the row.
std::optional<GameValue> game_value(const std::string& text) {
    for (const ValueRow& row : rows) {
        std::string_view name = row.name;
        GameValue v;
        v.kind = row.kind;
        v.text = text;
        // The search starts at the first dot, and a capital N or F after it marks the placeholder.
        // A name with no dot or no placeholder has to equal the text exactly.
        std::size_t hole = name.find_first_of("NF", name.find('.'));
        if (name.find('.') == std::string_view::npos || hole == std::string_view::npos) {
            if (text == name) return v;
            continue;
        }
        std::string_view head = name.substr(0, hole), tail;
        // NAME and FIELD run to the end of the pattern and leave the tail empty. N is a single
        // letter, and what follows it is the tail: `meter.N.level` gives head `meter.` and tail
        // `.level`.
        if (name.substr(hole) != "NAME" && name.substr(hole) != "FIELD")
            tail = name.substr(hole + 1);
        std::string_view t = text;
        // The length test demands at least one character in the middle and stops head and tail
        // from sharing one: `meter.level` has 11 characters against 6 + 6, so it fails although it
        // starts and ends correctly. It also keeps the subtractions below from wrapping.
        if (t.size() <= head.size() + tail.size() || t.substr(0, head.size()) != head ||
            t.substr(t.size() - tail.size()) != tail)
            continue;
        std::string_view middle = t.substr(head.size(), t.size() - head.size() - tail.size());
        if (row.kind == K::stat) {
            // Splits at the first slash: `stat.a/b/c` gives name `a` and scope `b/c`. Without a
            // slash the whole middle is the name and the scope stays as it was. An empty name ends
            // the search with no result.
            std::size_t slash = middle.find('/');
            v.name = std::string(middle.substr(0, slash));
            if (slash != std::string_view::npos) v.scope = std::string(middle.substr(slash + 1));
            if (v.name.empty()) return std::nullopt;
            return v;
        }
        if (!row.fields.empty()) {
            // Bounded by the row's count as well as the list, so `waypoint.z` finds nothing
            // although the shared list has a z.
            for (std::uint32_t i = 0; i < row.count && i < row.fields.size(); ++i)
                if (middle == row.fields[i]) {
                    v.index = i;
                    return v;
                }
            continue;
        }
        auto index = index_below(middle, row.count);
        // Goes on to later rows instead of giving up: `meter.1.level` first meets `meter.N`, where
        // the middle `1.level` is no number, and matches at `meter.N.level` further down.
        if (!index) continue;
        v.index = *index;
        return v;
    }
    return std::nullopt;
}

} // namespace sim::scenario
