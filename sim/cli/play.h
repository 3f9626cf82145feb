// The interactive session of mirel-sim: the terminal's keys drive the stand-in game.
#pragma once

#include "scenario/session.h"

namespace sim::cli {

// Runs until the player quits; the exit status of the program.
int play(scenario::Session& session);

} // namespace sim::cli
