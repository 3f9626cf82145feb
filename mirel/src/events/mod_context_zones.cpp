// The zone operations of the mod context: the runtime's game events.
#include "runtime/runtime.h"

namespace mirel {

Status ZoneOps::add(Str name, const Zone& zone) {
    return context_.runtime_.events_.add_zone(name, zone);
}

Status ZoneOps::remove(Str name) {
    return context_.runtime_.events_.remove_zone(name);
}

} // namespace mirel
