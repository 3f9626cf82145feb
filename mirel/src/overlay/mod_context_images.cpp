// The image operations of the mod context: the runtime's overlay.
#include "runtime/runtime.h"

namespace mirel {

Status ModContext::show_image(Str name, float x, float y, float width, float height) {
    return runtime_.images_.show(name, x, y, width, height);
}

Status ModContext::remove_image(Str name) {
    return runtime_.images_.remove(name);
}

} // namespace mirel
