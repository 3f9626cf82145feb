// The stand-in game's side of what the speech host reads: the camera, the pause and cutscene
// switches, the game's own subtitle display, and walls that shape tests hit. Tests and
// scenarios set these up and change them between frames; the speech functions
// (speech_functions.h) and the shape tests (world_functions.h) act on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::game {

using Point = std::array<float, 3>;

// Where the game camera is and where it looks. The axes are unit vectors in world space.
struct CameraModel {
    Point position{0, 0, 0};
    Point forward{0, 1, 0};
    Point right{1, 0, 0};
    Point up{0, 0, 1};
    float fov_degrees = 50;
    bool readable = true; // false: the camera call answers "no camera"

    // Turns the camera at `from` towards `target` with the world's up (z) kept upright; false,
    // changing nothing, when the two points are the same or the view would be straight up
    // or down.
    bool look_at(const Point& from, const Point& target);
};

// An axis-aligned box that shape tests hit; `entity`, when nonzero, is the entity it is part
// of (a vehicle's body), reported as the hit entity.
struct Wall {
    Point min{}, max{};
    std::uint64_t entity = 0;
};

struct WallHit {
    Point position{};
    Point normal{};
    std::uint64_t entity = 0;
};

// The first wall the segment from `from` to `to` enters (the nearest one along it), or none.
// A segment that starts inside a wall hits it at its start.
std::optional<WallHit> first_wall_hit(const Point& from, const Point& to,
                                      const std::vector<Wall>& walls);

// The game's own subtitle display: what it shows now, and every show and removal in order.
struct SubtitleDisplay {
    struct Shown {
        std::uint32_t id = 0;
        std::string text;
        std::uint32_t duration_ms = 0;
    };
    std::vector<Shown> showing;
    struct Event {
        bool shown = false; // a removal otherwise
        std::uint32_t id = 0;
        std::string text;
    };
    std::vector<Event> history;
    bool refuse = false; // the display takes nothing (show answers 0)
    std::uint32_t next_id = 1;

    // The new subtitle's id, 0 when refused.
    std::uint32_t show(const std::string& text, std::uint32_t duration_ms);
    // False when no subtitle has that id now (nothing changes).
    bool remove(std::uint32_t id);
    int shown_count() const;
    int removed_count() const;
};

struct SpeechWorld {
    CameraModel camera;
    bool paused = false;
    bool cutscene = false;
    bool ui_size_known = true; // the size itself is the movie store's (ui_width, ui_height)
    SubtitleDisplay subtitles;
};

} // namespace sim::game
