// Game events as one line each, for tests that compare what a mod was told.
#pragma once

#include "mirel/events.h"

#include <string>

namespace mirel::testing {

std::string hex(u64 v);
// Its name and the fields of its kind: "switched_seat 0,0 1,2 vehicle 2000".
std::string line(const GameEvent& e);

} // namespace mirel::testing
