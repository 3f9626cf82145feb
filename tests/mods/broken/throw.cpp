// Throws: a mod is built without exceptions, and its build must say so.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("fail", [](mirel::ModContext&) -> mirel::Status { throw 1; });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-throw", "1.0", &set_up};
