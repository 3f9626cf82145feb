// Where a point of the world lands on the screen through the game camera.
#pragma once

#include "mirel/world.h"

namespace mirel::speech {

struct Camera {
    Vec3 position;
    // Unit vectors of the view: looking along `forward`, `right` and `up` on the screen.
    Vec3 forward{0, 1, 0};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 0, 1};
    float fov_degrees = 50; // vertical
};

struct Screen {
    float width = 1920, height = 1080;
    float scale = 1; // height / 1080
};

// The game's UI size when it is at least 320 × 240, else 1920 × 1080.
Screen screen_of(float ui_width, float ui_height);
// A field of view not above 1 or not below 170 degrees (or not a number) becomes 50.
float usable_fov(float degrees);

struct Projected {
    bool on_screen = false;
    float x = 0, y = 0; // pixels; meaningful when on screen
    float distance = 0; // metres from the camera
};

// The camera's projection onto the screen, its tangent worked out once for a tick's lines.
class Projector {
  public:
    Projector(const Camera& camera, const Screen& screen);
    Projected project(Vec3 point) const;

  private:
    Camera camera_;
    Screen screen_;
    float half_height_ = 1; // tan(fov / 2)
    float half_width_ = 1;
};

Projected project(const Camera& camera, const Screen& screen, Vec3 point);

float distance_between(Vec3 a, Vec3 b);

} // namespace mirel::speech
