// Success with a value, or an Error; no exceptions anywhere.
#pragma once

#include "mirel/error.h"
#include "mirel/fatal.h"

#include <new>
#include <type_traits>
#include <utility>

namespace mirel {

// `E` is `Error` for everything a mod or the log sees; a parser whose callers tell its
// failures apart by a small enum of its own (a key binding, a button chord) returns that.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
  public:
    Result(T value) : ok_(true) { ::new (&value_) T(std::move(value)); }
    Result(E error) : ok_(false) { ::new (&error_) E(error); }
    Result(Result&& other) noexcept : ok_(other.ok_) {
        if (ok_)
            ::new (&value_) T(std::move(other.value_));
        else
            ::new (&error_) E(other.error_);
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
    T take() { return std::move(value()); }
    E error() const {
        MIREL_CHECK(!ok_, "error of a successful result");
        return error_;
    }

  private:
    bool ok_;
    union {
        T value_;
        E error_;
    };
};

template <typename E>
class [[nodiscard]] Result<void, E> {
    static_assert(std::is_trivially_copyable_v<E>, "errors are plain values");

  public:
    Result() : none_(0) {}
    Result(E error) : ok_(false), error_(error) {}
    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    E error() const {
        MIREL_CHECK(!ok_, "error of a successful result");
        return error_;
    }
    // Nothing to take; lets `MIREL_TRY` treat both kinds alike.
    void take() {}

  private:
    bool ok_ = true;
    union {
        char none_;
        E error_;
    };
};

using Status = Result<void>;

} // namespace mirel

// The value of a `Result` expression, or an early return of its error from the enclosing
// function (which returns a `Result` or `Status` with the same error type). A `Status`
// expression gives nothing.
//
//     Page page = MIREL_TRY(build_page(ctx));
//     MIREL_TRY(ctx.store().set_bool("a", true));
#define MIREL_TRY(expr)                                                                            \
    __extension__({                                                                                \
        auto mirel_try_result_ = (expr);                                                           \
        if (!mirel_try_result_) return mirel_try_result_.error();                                  \
        mirel_try_result_.take();                                                                  \
    })
