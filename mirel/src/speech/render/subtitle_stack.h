// Subtitles at the bottom of the screen: at most two, stacked upwards from 82 % of its height.
#pragma once

#include "speech/render/projection.h"

namespace mirel::speech {

inline constexpr u32 most_subtitles = 2;

class SubtitleStack {
  public:
    explicit SubtitleStack(const Screen& screen) : screen_(screen) {}

    bool full() const { return count_ >= most_subtitles; }
    // Where the next subtitle of that laid-out height goes: the first at 82 %, each other
    // above the one before by its own height plus 6 × the screen's scale.
    Projected place(float height);

  private:
    Screen screen_;
    u32 count_ = 0;
    float y_ = 0;
};

} // namespace mirel::speech
