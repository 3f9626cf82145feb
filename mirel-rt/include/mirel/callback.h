// A move-only callable with captured state, owned on the host allocator.
#pragma once

#include "mirel/fatal.h"
#include "mirel/memory.h"

#include <utility>

namespace mirel {

template <typename Signature>
class Callback;

template <typename R, typename... Args>
class Callback<R(Args...)> {
  public:
    Callback() = default;
    template <typename F>
    Callback(F f)
        : state_(sys::create<F>(std::move(f))), invoke_(&invoke_as<F>), drop_(&drop_as<F>) {}
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    Callback(Callback&& other) noexcept
        : state_(std::exchange(other.state_, nullptr)), invoke_(other.invoke_), drop_(other.drop_) {
    }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            reset();
            state_ = std::exchange(other.state_, nullptr);
            invoke_ = other.invoke_;
            drop_ = other.drop_;
        }
        return *this;
    }
    ~Callback() { reset(); }

    explicit operator bool() const { return state_ != nullptr; }
    R operator()(Args... args) {
        MIREL_CHECK(state_, "call of an empty callback");
        return invoke_(state_, std::forward<Args>(args)...);
    }

  private:
    // Plain function pointers instead of virtual functions: no vtables, no deleting
    // destructors that would pull in a runtime library's operator delete.
    template <typename F>
    static R invoke_as(void* state, Args... args) {
        return (*static_cast<F*>(state))(std::forward<Args>(args)...);
    }
    template <typename F>
    static void drop_as(void* state) {
        sys::destroy(static_cast<F*>(state));
    }
    void reset() {
        if (state_) drop_(state_);
        state_ = nullptr;
    }

    void* state_ = nullptr;
    R (*invoke_)(void*, Args...) = nullptr;
    void (*drop_)(void*) = nullptr;
};

} // namespace mirel
