// The game values a scenario reads, sets, checks and prints, one row each: the name scripts
// write, how the value is read from and written to the player's ped, and whether the whole
// table gives it a line of its own.
#pragma once

#include "scenario/script.h"

#include <cstdint>
#include <optional>
#include <span>

namespace sim::game {
struct Entity;
class GameModel;
} // namespace sim::game

namespace sim::scenario {

// The fitness app's fields in the order of `GameValue::index`.
inline constexpr const char* app_fields[] = {"muscle", "cardio", "focus", "weight"};

struct ValueRow {
    GameValue::Kind kind;
    // As scripts write it: "stamina"; "rank.N" takes an index N below `count`; "app.FIELD" one
    // of `fields` (its index is the value's), "stat.NAME[/SCOPE]" any name.
    const char* name;
    std::uint32_t count = 0;
    // On the player's ped; null for values the game keeps elsewhere (points, app, stats).
    double (*read)(const game::Entity&, std::uint32_t index) = nullptr;
    // Null when the number was taken, else why not.
    const char* (*write)(game::Entity&, std::uint32_t index, double number) = nullptr;
    // The whole table prints it on a line of its own; the others share a line of their kind.
    bool own_line = false;
    std::span<const char* const> fields = {};
    // Values the game keeps beside the ped (the wanted level, the waypoint, the languages):
    // read and written through the whole game with the player, which may be none. Both give
    // null when done, else why not.
    const char* (*read_game)(game::GameModel&, const game::Entity* player, std::uint32_t index,
                             double& out) = nullptr;
    const char* (*write_game)(game::GameModel&, game::Entity* player, std::uint32_t index,
                              double number) = nullptr;
};

std::span<const ValueRow> value_rows();
const ValueRow& value_row(GameValue::Kind kind);

// The value `text` names, or none.
std::optional<GameValue> game_value(const std::string& text);

} // namespace sim::scenario
