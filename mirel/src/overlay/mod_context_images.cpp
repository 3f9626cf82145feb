// The image operations of the mod context: the runtime's overlay.
#include "runtime/runtime.h"

namespace mirel {

Status ImageOps::show(Str name, float x, float y, float width, float height) {
    return context_.runtime_.images_.show(name, x, y, width, height);
}

Status ImageOps::remove(Str name) {
    return context_.runtime_.images_.remove(name);
}

} // namespace mirel
