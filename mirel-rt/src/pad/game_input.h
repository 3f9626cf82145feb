// GameInput's gamepads: the object created once per copy of the module (through the game's
// own import, or GameInput.dll), asked for its current gamepad reading each tick.
#pragma once

#include "pad/pad_state.h"

#include <atomic>

namespace mirel::pad {

class GameInputSource {
  public:
    // This tick's gamepad into `out` (present only with a reading), and the status that the
    // input-source line names. The first call creates the object; any thread may make it, and
    // the others wait for its answer.
    GameInputStatus read(PadState& out);
    // Gives the object back (at unload); nothing is read afterwards.
    void release();

  private:
    enum class State : u8 { Untried, Resolving, Ready, Unavailable };
    void resolve();

    std::atomic<State> state_{State::Untried};
    GameInputStatus failure_ = GameInputStatus::Untried; // why it is unavailable
    void* object_ = nullptr;
};

// This copy's source.
GameInputStatus read_game_input(PadState& out);
void release_game_input();

} // namespace mirel::pad
