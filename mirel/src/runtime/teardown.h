// What unload releases, in order, before the host drops this copy.
#pragma once

#include "runtime/runtime.h"

namespace mirel {

void tear_down(Runtime& rt, u64 now);

} // namespace mirel
