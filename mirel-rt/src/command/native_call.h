// Calling a game script function (a native handler) in the game's own call format.
#pragma once

#include "command/native_args.h"
#include "sys/abi.h"
#include "sys/optional.h"

namespace mirel {

// The record whose address is a handler's only argument; its layout is the game's.
struct NativeCallContext {
    u64* args;        // first argument slot
    u64* result;      // result area, zeroed before the call
    u32 arg_count;    // the argument count
    u32 wants_result; // 1 when the caller reads a result
};
static_assert(__builtin_offsetof(NativeCallContext, args) == 0x00);
static_assert(__builtin_offsetof(NativeCallContext, result) == 0x08);
static_assert(__builtin_offsetof(NativeCallContext, arg_count) == 0x10);
static_assert(__builtin_offsetof(NativeCallContext, wants_result) == 0x14);
static_assert(sizeof(NativeCallContext) == 24);

using NativeHandler = void(MIREL_MSABI*)(NativeCallContext* context);

inline constexpr usize native_result_size = 64;

// A handler as the native table holds it: absent until found.
struct NativeEntry {
    bool found = false;
    u64 address = 0;
};

namespace command {

// Calls the handler with a copy of `args` and returns the first 8 bytes of the result area
// (meaningless when `wants_result` is false). Nothing is allocated.
u64 call_native(u64 handler, const NativeArgs& args, bool wants_result);

// Typed calls of a table entry. A handler that was not found is not called: the getters
// give no value, the setter does nothing.
Optional<i32> get_int(const NativeEntry& entry, const NativeArgs& args);
Optional<u32> get_uint(const NativeEntry& entry, const NativeArgs& args);
Optional<bool> get_bool(const NativeEntry& entry, const NativeArgs& args);
Optional<float> get_float(const NativeEntry& entry, const NativeArgs& args);
void call_setter(const NativeEntry& entry, const NativeArgs& args);

} // namespace command

} // namespace mirel
