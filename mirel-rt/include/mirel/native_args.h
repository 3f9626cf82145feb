// The argument area of a script-function call: 32 eight-byte slots filled in call order.
#pragma once

#include "mirel/abi.h"
#include "mirel/fatal.h"

#include <type_traits>

namespace mirel {

// The game's 16-byte name of an entity in script calls; the first word is nonzero for a
// valid handle.
struct ScriptHandle {
    u64 words[2] = {};

    constexpr bool valid() const { return words[0] != 0; }
    constexpr bool operator==(const ScriptHandle&) const = default;
};
static_assert(sizeof(ScriptHandle) == 16);

class NativeArgs {
  public:
    static constexpr usize max_slots = 32;

    NativeArgs() = default;
    template <typename... Values>
    requires(sizeof...(Values) > 0 && (!std::is_same_v<Values, NativeArgs> &&
                                       ...)) explicit NativeArgs(const Values&... values) {
        (add(values), ...);
    }

    // 32-bit integers, enums (cast first) and bools are zero-extended into one slot.
    NativeArgs& add(i32 value) { return put(u32(value)); }
    NativeArgs& add(u32 value) { return put(value); }
    NativeArgs& add(bool value) { return put(value ? 1u : 0u); }
    // A float's bits take the low half of its slot.
    NativeArgs& add(float value) { return put(__builtin_bit_cast(u32, value)); }
    // Memory the handler reads or fills.
    NativeArgs& add(const void* address) { return put(reinterpret_cast<u64>(address)); }
    NativeArgs& add(ScriptHandle handle) {
        reserve(2);
        slots_[count_++] = handle.words[0];
        slots_[count_++] = handle.words[1];
        return *this;
    }
    // A game address held as a number.
    NativeArgs& add_address(u64 address) { return put(address); }

    const u64* slots() const { return slots_; }
    u64* slots() { return slots_; }
    u64 count() const { return count_; }

  private:
    void reserve(u64 n) {
        // Every call site of the module passes a fixed handful of values: more is a bug.
        MIREL_CHECK(count_ + n <= max_slots, "too many command arguments");
    }
    NativeArgs& put(u64 value) {
        reserve(1);
        slots_[count_++] = value;
        return *this;
    }

    u64 slots_[max_slots] = {};
    u64 count_ = 0;
};
static_assert(sizeof(NativeArgs) == 33 * 8);

} // namespace mirel
