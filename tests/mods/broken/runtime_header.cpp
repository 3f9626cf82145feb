// Reaches for the lower layer's entity records: a mod sees the public headers only, and its build
// must fail.
#include "engine/entity.h"
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition&) {}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-runtime_header", "1.0", &set_up};
