// The speech log lines of one run, board and drawing together, stop after the first 60, so
// that a mod talking all the time does not fill the log.
#pragma once

#include "mirel/abi.h"

namespace mirel::speech {

class LogCap {
  public:
    static constexpr u32 limit = 60;

    // Whether one more line may be written; counts it when it may.
    bool take() {
        if (written_ >= limit) return false;
        ++written_;
        return true;
    }
    u32 written() const { return written_; }

  private:
    u32 written_ = 0;
};

} // namespace mirel::speech
