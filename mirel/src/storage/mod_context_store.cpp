// The store operations of the mod context: the runtime's store at the tick's time.
#include "runtime/runtime.h"

namespace mirel {

// An absent key and a value that is no number in range both come back empty, so a caller can't
// tell them apart.
Optional<i64> StoreOps::get_int(Str key) {
    return context_.runtime_.store_.get_int(key);
}

Optional<u64> StoreOps::get_uint(Str key) {
    return context_.runtime_.store_.get_uint(key);
}

Optional<bool> StoreOps::get_bool(Str key) {
    return context_.runtime_.store_.get_bool(key);
}

Result<String> StoreOps::get_text(Str key) {
    return context_.runtime_.store_.get_text(key);
}

// `now_` becomes the time of the change, from which the store counts its quiet second before
// writing.
Status StoreOps::set_int(Str key, i64 value) {
    return context_.runtime_.store_.set_int(key, value, context_.now_);
}

Status StoreOps::set_uint(Str key, u64 value) {
    return context_.runtime_.store_.set_uint(key, value, context_.now_);
}

Status StoreOps::set_bool(Str key, bool value) {
    return context_.runtime_.store_.set_bool(key, value, context_.now_);
}

Status StoreOps::set_text(Str key, Str value) {
    return context_.runtime_.store_.set_text(key, value, context_.now_);
}

// No status to check: removing a key the store doesn't have is no error.
void StoreOps::remove(Str key) {
    context_.runtime_.store_.remove(key, context_.now_);
}

} // namespace mirel
