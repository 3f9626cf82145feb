#include "runtime/runtime.h"

namespace mirel {

Status ModContext::add_zone(Str name, const Zone& zone) {
    return runtime_.events_.add_zone(name, zone);
}

Status ModContext::remove_zone(Str name) {
    return runtime_.events_.remove_zone(name);
}

} // namespace mirel
