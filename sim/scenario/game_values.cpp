#include "scenario/game_values.h"

#include "game/model.h"

#include <charconv>
#include <cmath>
#include <string>

namespace sim::scenario {
namespace {

using K = GameValue::Kind;
using game::Entity;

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

constexpr ValueRow rows[] = {
    {K::rank, "rank.N", game::attribute_count,
     [](const Entity& p, std::uint32_t i) { return double(p.rank[i]); },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         p.rank[i] = whole(n);
         return nullptr;
     }},
    {K::points, "points.N", game::attribute_count},
    {K::app, "app.FIELD", 4},
    {K::stat, "stat.NAME"},
    {K::stamina, "stamina", 0, read_field<&Entity::stamina>, write_float<&Entity::stamina>, true},
    {K::stamina_drain, "stamina_drain", 0, read_field<&Entity::stamina_drain>,
     write_float<&Entity::stamina_drain>, true},
    {K::stamina_recharge, "stamina_recharge", 0, read_field<&Entity::stamina_recharge>,
     write_float<&Entity::stamina_recharge>, true},
    {K::health, "health", 0, read_field<&Entity::health>, write_whole<&Entity::health>, true},
    {K::max_health, "max_health", 0, read_field<&Entity::max_health>,
     [](Entity& p, std::uint32_t, double n) -> const char* {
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
         auto it = p.flags.find(i);
         return it != p.flags.end() && it->second ? 1.0 : 0.0;
     },
     [](Entity& p, std::uint32_t i, double n) -> const char* {
         p.flags[i] = n != 0;
         return nullptr;
     }},
};

std::optional<std::uint32_t> index_below(std::string_view s, std::uint32_t count) {
    std::uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v >= count) return std::nullopt;
    return v;
}

} // namespace

std::span<const ValueRow> value_rows() {
    return rows;
}

const ValueRow& value_row(GameValue::Kind kind) {
    for (const ValueRow& row : rows)
        if (row.kind == kind) return row;
    return rows[0];
}

std::optional<GameValue> game_value(const std::string& text) {
    for (const ValueRow& row : rows) {
        std::string_view name = row.name;
        GameValue v;
        v.kind = row.kind;
        v.text = text;
        std::size_t hole = name.find_first_of("NF", name.find('.'));
        if (name.find('.') == std::string_view::npos || hole == std::string_view::npos) {
            if (text == name) return v;
            continue;
        }
        std::string_view head = name.substr(0, hole), tail;
        if (name.substr(hole) != "NAME" && name.substr(hole) != "FIELD")
            tail = name.substr(hole + 1);
        std::string_view t = text;
        if (t.size() <= head.size() + tail.size() || t.substr(0, head.size()) != head ||
            t.substr(t.size() - tail.size()) != tail)
            continue;
        std::string_view middle = t.substr(head.size(), t.size() - head.size() - tail.size());
        if (row.kind == K::stat) {
            std::size_t slash = middle.find('/');
            v.name = std::string(middle.substr(0, slash));
            if (slash != std::string_view::npos) v.scope = std::string(middle.substr(slash + 1));
            if (v.name.empty()) return std::nullopt;
            return v;
        }
        if (row.kind == K::app) {
            for (std::uint32_t i = 0; i < 4; ++i)
                if (middle == app_fields[i]) {
                    v.index = i;
                    return v;
                }
            continue;
        }
        auto index = index_below(middle, row.count);
        if (!index) continue;
        v.index = *index;
        return v;
    }
    return std::nullopt;
}

} // namespace sim::scenario
