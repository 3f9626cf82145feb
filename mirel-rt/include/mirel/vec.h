// A growable array on the host allocator; move-only so copies are always explicit.
#pragma once

#include "mirel/fatal.h"
#include "mirel/memory.h"

#include <type_traits>
#include <utility>

namespace mirel {

template <typename T>
class Vec {
  public:
    Vec() = default;
    // `count` copies of `value`, for flags and counters indexed like another list.
    Vec(usize count, const T& value) requires std::is_trivially_copyable_v<T> {
        reserve(count);
        for (usize i = 0; i < count; ++i) ::new (data_ + i) T(value);
        size_ = count;
    }
    Vec(const Vec&) = delete;
    Vec& operator=(const Vec&) = delete;
    Vec(Vec&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    Vec& operator=(Vec&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~Vec() { reset(); }

    usize size() const { return size_; }
    usize capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    T& operator[](usize i) {
        MIREL_CHECK(i < size_, "index out of range");
        return data_[i];
    }
    const T& operator[](usize i) const {
        MIREL_CHECK(i < size_, "index out of range");
        return data_[i];
    }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    template <typename U>
    bool contains(const U& wanted) const {
        for (const T& item : *this)
            if (item == wanted) return true;
        return false;
    }

    void reserve(usize wanted) {
        if (wanted <= capacity_) return;
        MIREL_CHECK(wanted < (~usize{0} / 2) / sizeof(T), "allocation too large");
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Plain bytes move with the allocator's own reallocation, which can often grow
            // in place: a large buffer is then never held twice.
            if (data_) {
                data_ = static_cast<T*>(sys::reallocate(data_, wanted * sizeof(T)));
                capacity_ = wanted;
                return;
            }
        }
        T* fresh = static_cast<T*>(sys::allocate(wanted * sizeof(T)));
        for (usize i = 0; i < size_; ++i) {
            ::new (fresh + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        sys::release(data_);
        data_ = fresh;
        capacity_ = wanted;
    }

    template <typename... Args>
    T& emplace(Args&&... args) {
        if (size_ == capacity_) reserve(capacity_ ? capacity_ * 2 : 4);
        T* slot = ::new (data_ + size_) T(std::forward<Args>(args)...);
        ++size_;
        return *slot;
    }
    void push(T&& value) { emplace(std::move(value)); }
    void push(const T& value) requires std::is_trivially_copyable_v<T> { emplace(value); }

    // Bulk copy of plain values; grows geometrically like push.
    void append(const T* items, usize count) requires std::is_trivially_copyable_v<T> {
        if (count == 0) return;
        if (size_ + count > capacity_) {
            usize doubled = capacity_ ? capacity_ * 2 : 4;
            reserve(doubled > size_ + count ? doubled : size_ + count);
        }
        sys::copy_bytes(data_ + size_, items, count * sizeof(T));
        size_ += count;
    }

    // Grows the list by `count` elements left uninitialised, to be written in place (a file
    // read straight into the buffer), and returns the first of them. Grows geometrically.
    T* extend(usize count) requires std::is_trivially_copyable_v<T> {
        if (size_ + count > capacity_) {
            usize doubled = capacity_ ? capacity_ * 2 : 4;
            reserve(doubled > size_ + count ? doubled : size_ + count);
        }
        T* first = data_ + size_;
        size_ += count;
        return first;
    }

    // Gives back the room beyond the elements, where it is worth a reallocation.
    void shrink_to_fit() requires std::is_trivially_copyable_v<T> {
        if (size_ == 0 || capacity_ - size_ < capacity_ / 8) return;
        data_ = static_cast<T*>(sys::reallocate(data_, size_ * sizeof(T)));
        capacity_ = size_;
    }

    T pop() {
        MIREL_CHECK(size_ > 0, "pop from an empty list");
        T value = std::move(data_[size_ - 1]);
        data_[--size_].~T();
        return value;
    }

    void insert(usize at, T&& value) {
        MIREL_CHECK(at <= size_, "index out of range");
        emplace(std::move(value));
        for (usize i = size_ - 1; i > at; --i) std::swap(data_[i], data_[i - 1]);
    }
    void erase(usize at) {
        MIREL_CHECK(at < size_, "index out of range");
        for (usize i = at; i + 1 < size_; ++i) data_[i] = std::move(data_[i + 1]);
        data_[--size_].~T();
    }
    template <typename Pred>
    void erase_if(Pred pred) {
        usize kept = 0;
        for (usize i = 0; i < size_; ++i) {
            if (pred(data_[i])) continue;
            if (kept != i) data_[kept] = std::move(data_[i]);
            ++kept;
        }
        truncate(kept);
    }
    void truncate(usize n) {
        while (size_ > n) data_[--size_].~T();
    }
    void clear() { truncate(0); }

    // Hands the contents over and leaves this list empty.
    Vec take() { return std::move(*this); }

  private:
    void reset() {
        clear();
        sys::release(data_);
        data_ = nullptr;
        capacity_ = 0;
    }

    T* data_ = nullptr;
    usize size_ = 0;
    usize capacity_ = 0;
};

} // namespace mirel
