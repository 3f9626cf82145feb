// The speech log lines written in a run, counted against one cap.
#pragma once

#include "mirel/abi.h"

namespace mirel::speech {

inline constexpr u32 speech_log_cap = 60;

class CappedLines {
  public:
    // Counts one line; false once the cap is reached (the line is not written).
    bool take() {
        if (used_ >= speech_log_cap) return false;
        ++used_;
        return true;
    }
    bool left() const { return used_ < speech_log_cap; }

  private:
    u32 used_ = 0;
};

} // namespace mirel::speech
