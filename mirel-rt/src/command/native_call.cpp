/*
 * Calls a game native by address through a context that points at its arguments and a result
 * buffer. The typed getters share one path that takes the low 32 bits of the result and reads them
 * as the wanted type. A native that was not found gives an empty result, which keeps it apart from
 * a real 0.
 */
#include "command/native_call.h"

namespace mirel::command {

u64 call_native(u64 handler, const NativeArgs& args, bool wants_result) {
    // Handlers may write into their argument slots; the caller's area stays as it was.
    NativeArgs slots = args;
    // Zeroed so that a handler that writes no result yields 0.
    alignas(16) u64 result[native_result_size / 8] = {};
    NativeCallContext context{slots.slots(), result, u32(slots.count()), wants_result ? 1u : 0u};
    reinterpret_cast<NativeHandler>(handler)(&context);
    return result[0];
}

namespace {

Optional<u32> low_word(const NativeEntry& entry, const NativeArgs& args) {
    if (!entry.found) return {};
    return u32(call_native(entry.address, args, true));
}

} // namespace

Optional<i32> get_int(const NativeEntry& entry, const NativeArgs& args) {
    Optional<u32> word = low_word(entry, args);
    if (!word) return {};
    return i32(word.value());
}

Optional<u32> get_uint(const NativeEntry& entry, const NativeArgs& args) {
    return low_word(entry, args);
}

Optional<bool> get_bool(const NativeEntry& entry, const NativeArgs& args) {
    Optional<u32> word = low_word(entry, args);
    if (!word) return {};
    return word.value() != 0;
}

Optional<float> get_float(const NativeEntry& entry, const NativeArgs& args) {
    Optional<u32> word = low_word(entry, args);
    if (!word) return {};
    // Reinterprets the bits instead of converting the number: 0x3F800000 becomes 1.0.
    return __builtin_bit_cast(float, word.value());
}

void call_setter(const NativeEntry& entry, const NativeArgs& args) {
    // A setter that was not found is skipped silently, and the caller gets no sign of it.
    if (entry.found) call_native(entry.address, args, false);
}

} // namespace mirel::command
