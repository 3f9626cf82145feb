// How a value read from the game appears in a log line: "Some(12)" when the read gave a
// value, "None" when it did not, so that a failed read never passes for a zero.
#pragma once

#include "mirel/abi.h"
#include "mirel/optional.h"
#include "mirel/str.h"

#include <type_traits>

namespace mirel {

class Shown {
  public:
    template <typename T>
    requires std::is_integral_v<T>
    explicit Shown(Optional<T> value) {
        if (!value) {
            put("None");
            return;
        }
        put("Some(");
        T v = value.value();
        u64 magnitude = u64(v);
        if constexpr (std::is_signed_v<T>) {
            if (v < 0) {
                text_[size_++] = '-';
                magnitude = u64(0) - u64(v);
            }
        }
        char digits[20];
        usize n = 0;
        do {
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (n > 0) text_[size_++] = digits[--n];
        put(")");
    }

    Str view() const { return Str(text_, size_); }
    operator Str() const { return view(); }

  private:
    void put(Str s) {
        for (char c : s) text_[size_++] = c;
    }
    char text_[28] = {};
    usize size_ = 0;
};

template <typename T>
Shown shown(Optional<T> value) {
    return Shown(value);
}

} // namespace mirel
