/*
 * Puts the linked mod's name, what failed and any detail into one line, then ends the process with
 * it.
 */
#include "std_support/failure.h"

#include "mirel/mod.h"
#include "sys/fatal.h"

namespace mirel::std_support {

void library_failure(Str what, Str detail) {
    sys::FatalText line;
    line.add("mod `");
    line.add(linked_mod.name);
    line.add("`: ");
    line.add(what);
    if (!detail.empty()) {
        line.add(": ");
        line.add(detail);
    }
    sys::fatal(line.view());
}

} // namespace mirel::std_support
