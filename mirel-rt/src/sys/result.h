// Success with a value, or an Error; no exceptions anywhere.
#pragma once

#include "sys/error.h"
#include "sys/fatal.h"

#include <new>
#include <utility>

namespace mirel {

// Holds either a value or an Error in one union, with `ok_` telling which member is alive. Test
// ok() before value(), take() or error(), as each checks the state.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : ok_(true) { ::new (&value_) T(std::move(value)); }
    Result(Error error) : ok_(false) { ::new (&error_) Error(error); }
    // The source keeps its `ok_`, so its moved-from value is still destroyed by its own
    // destructor.
    Result(Result&& other) noexcept : ok_(other.ok_) {
        if (ok_)
            ::new (&value_) T(std::move(other.value_));
        else
            ::new (&error_) Error(other.error_);
    }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ~Result() {
        if (ok_) value_.~T();
    }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    T& value() {
        MIREL_CHECK(ok_, "value of a failed result");
        return value_;
    }
    const T& value() const {
        MIREL_CHECK(ok_, "value of a failed result");
        return value_;
    }
    // Moves the value out but leaves ok() true, so a second take() gets a moved-from value.
    T take() { return std::move(value()); }
    Error error() const {
        MIREL_CHECK(!ok_, "error of a successful result");
        return error_;
    }

  private:
    bool ok_;
    union {
        T value_;
        Error error_;
    };
};

// With no value to hold, a default-constructed result is success, hence `return {}`. The not_found
// in `error_` is only a filler, which error() guards by checking `ok_`.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : ok_(false), error_(error) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    Error error() const {
        MIREL_CHECK(!ok_, "error of a successful result");
        return error_;
    }

  private:
    bool ok_ = true;
    Error error_ = Error::not_found();
};

using Status = Result<void>;

} // namespace mirel
