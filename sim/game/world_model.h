// The stand-in game's world side: vehicles and their seats, inventories and equipping, shape
// tests, skeletons, collision and ground, damage-type values, weapon slot records, the
// streaming focus and model requests. Tests set these up and change them between frames (a
// weapon that appears after 5 s is added after 5 s of frames); the world functions
// (world_functions.h) act on them as the mod expects the game to.
#pragma once

#include "game/speech_world.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim::game {

// A vehicle's side of seating.
struct VehicleWorld {
    bool set_up = true;                              // finished its set-up in the game
    std::int32_t seats = 4;                          // seats -1 (the driver's) to seats - 2
    bool refuse_seat = false;                        // the seat check says no, free or not
    bool seat_command_ignored = false;               // the seat command leaves the ped where it was
    std::map<std::int32_t, std::uint64_t> occupants; // seat -> ped address
};

enum class Skeleton { readable, none, unreadable, no_head_bone, head_bone_unreadable };

inline constexpr int damage_types = 19;

// The game's weapon hash for bare hands; a ped with nothing in hand holds it.
inline constexpr std::uint32_t unarmed = 0xA2719263;

// A ped's side of the world operations.
struct PedWorld {
    bool ready_to_seat = true;
    std::uint64_t vehicle = 0; // the vehicle it sits in
    std::int32_t seat = 0;
    bool has_inventory = true;
    std::set<std::uint32_t> weapons;
    bool refuse_equip = false; // the equip request is not accepted
    std::uint32_t in_hand = 0;
    std::uint32_t drawn_by_script = 0; // weapons the script equip took in hand
    Skeleton skeleton = Skeleton::readable;
    std::array<float, 3> head{0, 0, 1.7f};
    std::array<float, 3> position{};
    // Metres per second; each frame moves the position and the head by it (move_peds).
    std::array<float, 3> velocity{};
    std::vector<std::array<float, 3>> placements; // every place_ped, in order
    std::array<float, damage_types> damage{};
    bool damage_unreadable = false;
    std::vector<bool> slot_unlimited; // one per weapon slot record
    std::int32_t state = 0;           // the game's ped state; 5 and 6 are dead
};

// What a probe finds; ready with a hit by default.
struct ShapeTests {
    // Tests the game can start now. A started test holds one until its result is read ready
    // or, never read, until the frame ends.
    int free = 4;
    bool ready = true;
    bool hit = true;
    std::array<float, 3> position{1, 2, 3};
    std::array<float, 3> normal{0, 0, 1};
    std::optional<std::uint64_t> hit_entity; // address; its handle is reported
    bool empty_handle = false;               // an entity was hit, its handle is all zero
    // With walls, they alone decide what a test hits (the nearest one it enters, or nothing);
    // `hit`, `position`, `normal` and `hit_entity` above are then not used.
    std::vector<Wall> walls;
    struct Started {
        std::array<float, 3> from, to;
        std::uint32_t flags;
        std::array<std::uint64_t, 2> ignore; // zero: nothing ignored
        bool held = true;                    // still holds one of the free tests
    };
    std::vector<Started> started;

    // The game drops the results nobody read at the end of a frame.
    void end_frame() {
        for (Started& s : started)
            if (s.held) give_back(s);
    }
    void give_back(Started& s) {
        s.held = false;
        ++free;
    }
};

struct GroundModel {
    std::optional<float> height; // unknown until the collision there has loaded
    int collision_requests = 0;
    std::vector<std::array<float, 3>> ground_queries;
};

struct ModelRequests {
    std::map<std::uint64_t, bool> models;        // known models -> loaded
    std::map<std::uint32_t, std::uint64_t> held; // request id -> model
    std::vector<std::uint64_t> released;         // models, in release order
    std::uint32_t next_id = 1;
};

// The player's side the game events read: wanted level, interior, the map's waypoint.
struct PlayerState {
    std::int32_t wanted_level = 0;
    bool inside = false;
    std::uint32_t interior = 0;
    bool waypoint = false;
    float waypoint_x = 0, waypoint_y = 0;
};

// The game's languages and its settings, as the language switch reads and changes them.
struct GameLanguages {
    struct Language {
        std::uint32_t id = 0; // 0: an unused slot
        bool edition_has = true;
        std::vector<std::string> names; // up to six
    };
    std::vector<Language> slots = {
        {1, true, {"english", "en", "English", "ENG"}},
        {2, true, {"french", "fr", "Francais", "FRA"}},
        {3, true, {"german", "de", "Deutsch", "DEU"}},
        {0, true, {}},
        {4, false, {"japanese", "ja", "Nihongo", "JPN"}},
        {5, true, {"polish", "pl", "Polski", "POL"}},
        {0, true, {}},
        {0, true, {}},
    };
    bool table_present = true;
    std::uint32_t current = 1;
    bool settings_found = true;
    bool settings_busy = false;
    std::vector<std::uint32_t> applied; // every language id handed to the settings-apply
};

struct WorldModel {
    PlayerState player;
    GameLanguages languages;
    ShapeTests shape_tests;
    GroundModel ground;
    ModelRequests model_requests;
    std::uint64_t streaming_focus = 0;
    SpeechWorld speech;
};

} // namespace sim::game
