// durvik: the fitness stats mod, as the runtime sees it.
#include "runtime/mod_definition.h"

namespace durvik {
namespace {

void set_up(mirel::ModDefinition&) {}

} // namespace
} // namespace durvik

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-durvik", "0.2.11", &durvik::set_up};
