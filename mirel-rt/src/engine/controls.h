// Keeping the game's own controls from acting while a menu or prompt takes the input.
#pragma once

#include "sys/abi.h"

namespace mirel::engine {

// The game's control identifiers held each frame, in the game's order. The full table has 144
// entries; only these three are known here, and no others are guessed, since a wrong
// identifier would hold some other control of the game.
inline constexpr u32 held_control_ids[] = {1291350480, 3538828062, 2182701058};

class ControlHold {
  public:
    // Keeps the game's controls from acting for this frame. The first call compares the two
    // plain functions it uses with the measured build; on a mismatch only the per-control
    // script calls are made from then on.
    void hold();

  private:
    enum class Check : u8 { untried, passed, failed };
    Check check_ = Check::untried;
};

} // namespace mirel::engine
