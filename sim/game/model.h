// The stand-in game's state behind its script functions: stats, characters, entities and
// their fitness values. Tests read and change it directly; the game's functions (natives.h)
// act on it the way the mod expects the game to.
#pragma once

#include "game/movie_store.h"
#include "game/world_model.h"

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim::game {

// The game's name of a stat: the first 12 bytes of the key record the mod hands over.
struct StatKey {
    std::uint32_t base = 0, field = 0, scope = 0;
    auto operator<=>(const StatKey&) const = default;
};

enum class StatKind { integer, floating };

struct Stat {
    StatKind kind = StatKind::integer;
    std::int32_t int_value = 0;
    float float_value = 0;
    bool refuse_writes = false; // writes report failure and change nothing
    bool unreadable = false;    // reads report failure
    int writes = 0;             // accepted writes
};

struct ScriptHandle {
    std::uint64_t words[2] = {};
    auto operator<=>(const ScriptHandle&) const = default;
};

struct AbilityMeter {
    float fill = 0; // fraction 0..1
    std::int32_t level = -1;
    bool unlocked = false;
    bool active = false;
    int fills = 0;
};

inline constexpr int attribute_count = 37;

enum class EntityKind : std::uint8_t { ped = 0, vehicle = 1, kind2 = 2, building = 3, kind4 = 4 };
inline constexpr int entity_kind_count = 5;

struct Entity {
    std::uint64_t address = 0;
    EntityKind kind = EntityKind::ped;
    ScriptHandle handle;
    bool has_handle = true;             // the handle function gives one
    std::uint32_t character_record = 0; // whose points the ranks follow (0: none)
    std::array<std::int32_t, attribute_count> rank{};
    std::array<AbilityMeter, 2> meters{};
    float stamina = 100.0f;
    float stamina_drain = 1.0f;
    float stamina_recharge = 1.0f;
    float lung_capacity = 30.0f;
    std::int32_t health = 200;
    std::uint32_t max_health = 200;
    std::int32_t shooting = 0;
    std::map<std::uint32_t, bool> flags;
    std::uint64_t model_identity = 0x4D0DE1; // what the entity's model record says
    PedWorld world;                          // peds
    VehicleWorld vehicle;                    // vehicles
};

// The game's hash of a stat name: one-at-a-time over the bytes, ASCII letters lowered.
std::uint32_t stat_name_hash(const std::string& name);

class GameModel {
  public:
    // Stats.
    void add_int_stat(StatKey key, std::int32_t value);
    void add_float_stat(StatKey key, float value);
    void remove_stat(StatKey key);
    Stat* stat(StatKey key);
    // Changes a value the way training or a loaded save does, behind the mod's back.
    void set_int_stat(StatKey key, std::int32_t value) { stat(key)->int_value = value; }
    void set_float_stat(StatKey key, float value) { stat(key)->float_value = value; }
    // The 12-byte reference the game resolves a key to; zero for an unknown key.
    std::array<std::uint32_t, 3> stat_reference(StatKey key) const;
    Stat* stat_by_reference(const std::uint32_t reference[3]);

    // The player and the character chain: player index -> character -> character record.
    std::uint32_t player_index = 0;
    std::map<std::uint32_t, std::uint32_t> character_of_player{{0, 0xD058819F}};
    std::map<std::uint32_t, std::uint32_t> record_of_character{{0xD058819F, 0x2C},
                                                               {0x9B22DBAF, 0x2D}};
    std::map<std::uint32_t, std::array<std::int32_t, attribute_count>> points;
    // Setting points moves the rank of every entity of that record, as the game does.
    bool points_drive_rank = true;
    // Attribute and point writes are ignored (the game holds its own values).
    bool refuse_attribute_writes = false;
    std::uint32_t player_record() const;

    // Entities, by address and by script handle.
    Entity& add_entity(std::uint64_t address, EntityKind kind);
    void remove_entity(std::uint64_t address);
    Entity* entity_at(std::uint64_t address);
    Entity* entity_by_handle(const ScriptHandle& handle);
    std::vector<Entity*> entities();

    // The UI object the game's notification display belongs to (0: no UI yet), and every
    // text that display was handed, in order.
    std::uint64_t ui_object = 0;
    std::vector<std::string> notifications;
    // The help-text box on the same UI object: what it holds now (none once cleared), and
    // every show and clear it was handed, in order.
    std::optional<std::string> help_text;
    struct HelpTextCall {
        bool show = false; // a clear otherwise
        std::string text;
        float duration = 0;
    };
    std::vector<HelpTextCall> help_text_calls;
    // The texts shown, a text shown again right after itself (a renewal) counted once.
    std::vector<std::string> help_texts() const;

    // The game's UI movies: the store, its movies and every root call they ran.
    MovieStore movie_store;

    // The player's controls object (the image sets a readable one) and every call that held
    // the game's controls: all of them for some frames, or one control identifier.
    std::uint64_t player_controls = 0;
    struct DisableAll {
        std::uint64_t controls;
        std::int32_t frames;
        std::uint32_t value;
    };
    std::vector<DisableAll> disable_all_calls;
    std::vector<std::uint32_t> disabled_controls;
    // The same function with 0 as its last argument, as a button prompt holds its controls.
    std::vector<std::uint32_t> prompt_held_controls;

    // Shape tests, ground, streaming and model requests (world_model.h).
    WorldModel world;

    // What the mod called, by function name, and what it got wrong about the call format.
    int calls(const std::string& name) const;
    long total_calls() const; // of every function
    void count_call(const std::string& name) { ++calls_[name]; }
    void protocol_error(const std::string& what) { protocol_errors.push_back(what); }
    std::vector<std::string> protocol_errors;
    // Script functions by name that return without writing a result.
    std::map<std::string, bool> silent;

  private:
    std::map<StatKey, Stat> stats_;
    std::vector<StatKey> stat_order_; // reference index - 1
    std::map<std::uint64_t, std::unique_ptr<Entity>> entities_;
    std::uint64_t next_handle_ = 1;
    std::map<std::string, int> calls_;
};

} // namespace sim::game
