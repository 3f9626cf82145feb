/*
 * Stacks centred subtitles upwards: at height 1000 and scale 1, a second one 40 high lands at 820
 * - 46 = 774.
 */
#include "speech/render/subtitle_stack.h"

namespace mirel::speech {
namespace {

constexpr float first_at_share = 0.82f;
constexpr float gap_px = 6;

} // namespace

Projected SubtitleStack::place(float height) {
    y_ = count_ == 0 ? screen_.height * first_at_share : y_ - (height + gap_px * screen_.scale);
    ++count_;
    Projected at;
    at.on_screen = true;
    at.x = screen_.width * 0.5f;
    at.y = y_;
    return at;
}

} // namespace mirel::speech
