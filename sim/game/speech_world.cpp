#include "game/speech_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sim::game {
namespace {

Point minus(const Point& a, const Point& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point cross(const Point& a, const Point& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const Point& a) {
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

Point scaled(const Point& a, float s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}

} // namespace

bool CameraModel::look_at(const Point& from, const Point& target) {
    Point d = minus(target, from);
    float n = length(d);
    if (n == 0) return false;
    Point f = scaled(d, 1 / n);
    Point r = cross(f, {0, 0, 1});
    float rn = length(r);
    if (rn < 1e-6f) return false;
    r = scaled(r, 1 / rn);
    position = from;
    forward = f;
    right = r;
    up = cross(r, f);
    return true;
}

// Slabs: the segment's parameter range inside each axis' pair of planes; the wall is entered
// at the largest entry, through the face of that axis.
std::optional<WallHit> first_wall_hit(const Point& from, const Point& to,
                                      const std::vector<Wall>& walls) {
    std::optional<WallHit> best;
    float best_t = std::numeric_limits<float>::infinity();
    Point d = minus(to, from);
    for (const Wall& w : walls) {
        float enter = 0, leave = 1;
        int enter_axis = -1;
        bool missed = false;
        for (int axis = 0; axis < 3 && !missed; ++axis) {
            float lo = std::min(w.min[axis], w.max[axis]);
            float hi = std::max(w.min[axis], w.max[axis]);
            if (d[axis] == 0) {
                missed = from[axis] < lo || from[axis] > hi;
                continue;
            }
            float t0 = (lo - from[axis]) / d[axis];
            float t1 = (hi - from[axis]) / d[axis];
            if (t0 > t1) std::swap(t0, t1);
            if (t0 > enter) enter = t0, enter_axis = axis;
            leave = std::min(leave, t1);
            missed = enter > leave;
        }
        if (missed || enter >= best_t) continue;
        WallHit hit;
        for (int i = 0; i < 3; ++i) hit.position[i] = from[i] + d[i] * enter;
        if (enter_axis >= 0) hit.normal[enter_axis] = d[enter_axis] > 0 ? -1.0f : 1.0f;
        hit.entity = w.entity;
        best = hit;
        best_t = enter;
    }
    return best;
}

std::uint32_t SubtitleDisplay::show(const std::string& text, std::uint32_t duration_ms) {
    if (refuse) return 0;
    std::uint32_t id = next_id++;
    showing.push_back({id, text, duration_ms});
    history.push_back({true, id, text});
    return id;
}

bool SubtitleDisplay::remove(std::uint32_t id) {
    auto it =
        std::find_if(showing.begin(), showing.end(), [&](const Shown& s) { return s.id == id; });
    if (it == showing.end()) return false;
    history.push_back({false, id, it->text});
    showing.erase(it);
    return true;
}

int SubtitleDisplay::shown_count() const {
    return int(
        std::count_if(history.begin(), history.end(), [](const Event& e) { return e.shown; }));
}

int SubtitleDisplay::removed_count() const {
    return int(history.size()) - shown_count();
}

} // namespace sim::game
