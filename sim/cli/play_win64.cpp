#include "cli/play.h"

#include <cstdio>

namespace sim::cli {

// Wine's console hands a program no raw key presses we can rely on; the terminal session is
// the native build's.
int play(scenario::Session&) {
    std::fprintf(stderr,
                 "mirel-sim: --play runs in the native build (build/native/bin/mirel-sim)\n");
    return 2;
}

} // namespace sim::cli
