// The store operations of the mod context: the runtime's store at the tick's time.
#include "runtime/runtime.h"

namespace mirel {

Optional<i64> ModContext::get_int(Str key) {
    return runtime_.store_.get_int(key);
}

Optional<bool> ModContext::get_bool(Str key) {
    return runtime_.store_.get_bool(key);
}

Status ModContext::set_bool(Str key, bool value) {
    return runtime_.store_.set_bool(key, value, now_);
}

Status ModContext::set_uint(Str key, u64 value) {
    return runtime_.store_.set_uint(key, value, now_);
}

void ModContext::remove(Str key) {
    runtime_.store_.remove(key, now_);
}

} // namespace mirel
