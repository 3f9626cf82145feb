#include "speech/render/projection.h"

#include <emmintrin.h>

namespace mirel::speech {
namespace {

constexpr float min_ui_width = 320, min_ui_height = 240;
constexpr float fallback_fov = 50;
constexpr float design_height = 1080;
// The window of normalised coordinates that still counts as on screen: a bubble near an edge
// is drawn partly.
constexpr float window_x = 1.05f, window_y = 1.1f;
// Closer than this in front of the camera nothing is drawn.
constexpr float nearest_m = 0.05f;
constexpr double pi = 3.14159265358979323846;

// No C runtime in the module: the square root from the processor, the tangent from series.
double square_root(double v) {
    return _mm_cvtsd_f64(_mm_sqrt_sd(_mm_setzero_pd(), _mm_set_sd(v)));
}

// For 0 < a < pi / 2 (half of a usable field of view).
double tangent(double a) {
    double a2 = a * a, sine = 0, cosine = 0, term_s = a, term_c = 1;
    for (int k = 0; k < 10; ++k) {
        sine += term_s;
        cosine += term_c;
        term_s *= -a2 / double((2 * k + 2) * (2 * k + 3));
        term_c *= -a2 / double((2 * k + 1) * (2 * k + 2));
    }
    return sine / cosine;
}

float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

Screen screen_of(float ui_width, float ui_height) {
    Screen screen;
    if (ui_width >= min_ui_width && ui_height >= min_ui_height && ui_width < 1e6f &&
        ui_height < 1e6f) {
        screen.width = ui_width;
        screen.height = ui_height;
    }
    screen.scale = screen.height / design_height;
    return screen;
}

float usable_fov(float degrees) {
    return degrees > 1 && degrees < 170 ? degrees : fallback_fov;
}

float distance_between(Vec3 a, Vec3 b) {
    Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
    return float(square_root(double(dot(d, d))));
}

Projector::Projector(const Camera& camera, const Screen& screen)
    : camera_(camera), screen_(screen) {
    half_height_ = float(tangent(double(usable_fov(camera.fov_degrees)) * pi / 360.0));
    half_width_ = half_height_ * screen.width / screen.height;
}

Projected Projector::project(Vec3 point) const {
    Projected out;
    Vec3 d{point.x - camera_.position.x, point.y - camera_.position.y,
           point.z - camera_.position.z};
    out.distance = float(square_root(double(dot(d, d))));
    float depth = dot(d, camera_.forward);
    if (!(depth > nearest_m)) return out;
    float nx = dot(d, camera_.right) / (depth * half_width_);
    float ny = dot(d, camera_.up) / (depth * half_height_);
    if (!(nx >= -window_x && nx <= window_x && ny >= -window_y && ny <= window_y)) return out;
    out.on_screen = true;
    out.x = screen_.width * (0.5f + 0.5f * nx);
    out.y = screen_.height * (0.5f - 0.5f * ny);
    return out;
}

Projected project(const Camera& camera, const Screen& screen, Vec3 point) {
    return Projector(camera, screen).project(point);
}

} // namespace mirel::speech
