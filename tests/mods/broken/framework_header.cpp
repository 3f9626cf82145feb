// Reaches for the runtime's own store: a mod sees the public headers only, and its build must fail.
#include "mirel/mod.h"
#include "storage/store.h"

namespace {

void set_up(mirel::ModDefinition&) {}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-framework_header", "1.0",
                                                     &set_up};
