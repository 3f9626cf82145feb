// Sole ownership of one object on the host allocator.
#pragma once

#include "mirel/memory.h"

#include <utility>

namespace mirel {

// Keeps one pointer, usually from make_box, hands it on by move or release(), which leave null
// behind, and destroys whatever it still holds.
template <typename T>
class Box {
  public:
    Box() = default;
    // The pointer must come from sys::create or be null, because the destructor returns its memory
    // through sys::release.
    explicit Box(T* owned) : ptr_(owned) {}
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
    Box(Box&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    // The object is later destroyed as a T, so a base T needs a virtual destructor and must start
    // at the allocated address.
    template <typename U>
    Box(Box<U>&& other) noexcept : ptr_(other.release()) {}
    Box& operator=(Box&& other) noexcept {
        // Without this test a self-move would destroy the object and keep its dangling pointer.
        if (this != &other) {
            sys::destroy(ptr_);
            ptr_ = std::exchange(other.ptr_, nullptr);
        }
        return *this;
    }
    ~Box() { sys::destroy(ptr_); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    T* release() { return std::exchange(ptr_, nullptr); }

  private:
    T* ptr_ = nullptr;
};

template <typename T, typename... Args>
Box<T> make_box(Args&&... args) {
    return Box<T>(sys::create<T>(std::forward<Args>(args)...));
}

} // namespace mirel
