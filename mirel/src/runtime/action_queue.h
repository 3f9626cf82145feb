// Names of actions asked for from outside, waiting for the next tick. Lives outside the
// runtime object so that any thread may fill it without the re-entrancy flag.
#pragma once

#include "sys/string.h"

namespace mirel::action_queue {

// Appends an owned copy under the queue's lock and raises the has-work flag.
void push(Str name);

// Takes every queued name if the has-work flag was raised; an empty list otherwise.
Vec<String> drain();

void reset_for_tests();

} // namespace mirel::action_queue
