// A plain value that may be absent: a game read that produced nothing (a native that was not
// found, a stat the game would not read), a setting that is not there.
#pragma once

#include "mirel/fatal.h"

#include <type_traits>

namespace mirel {

template <typename T>
class Optional {
    static_assert(std::is_trivially_copyable_v<T>, "holds plain values and views");

  public:
    constexpr Optional() = default;
    constexpr Optional(T value) : value_(value), has_(true) {}

    constexpr bool has_value() const { return has_; }
    constexpr explicit operator bool() const { return has_; }
    T value() const {
        MIREL_CHECK(has_, "value of an empty optional");
        return value_;
    }
    constexpr T value_or(T fallback) const { return has_ ? value_ : fallback; }

    constexpr bool operator==(const Optional& other) const {
        return has_ == other.has_ && (!has_ || value_ == other.value_);
    }
    constexpr bool operator==(T other) const { return has_ && value_ == other; }

  private:
    T value_{};
    bool has_ = false;
};

} // namespace mirel
