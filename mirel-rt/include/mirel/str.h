// A view of UTF-8 bytes: what every text of the module is handed around as.
#pragma once

#include "mirel/abi.h"
#include "mirel/memory.h"

namespace mirel {

// Keeps a pointer and a length over bytes it neither copies nor frees, so those bytes must outlive
// the view. Slices are views over the same bytes, searches give an index or npos, and comparisons
// go byte by byte. No NUL is promised after the last byte, and indexing is not checked against the
// size. The ASCII helpers after the class change or match only ASCII bytes, so multi-byte UTF-8
// sequences keep their bytes.
class Str {
  public:
    static constexpr usize npos = ~usize{0};

    constexpr Str() = default;
    constexpr Str(const char* data, usize size) : data_(data), size_(size) {}
    // N counts the closing NUL, so "None" arrives with N 5 and gets size 4. Any char array passed
    // here also counts as N - 1 bytes, whatever it holds.
    template <usize N>
    constexpr Str(const char (&literal)[N]) : data_(literal), size_(N - 1) {}

    // A NUL-terminated text of unknown length.
    static constexpr Str from_cstr(const char* text) {
        // A null text ends the loop before any read and gives an empty view whose data() is null.
        usize n = 0;
        while (text && text[n]) ++n;
        return Str(text, n);
    }

    constexpr const char* data() const { return data_; }
    constexpr usize size() const { return size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr const char* begin() const { return data_; }
    constexpr const char* end() const { return data_ + size_; }
    constexpr char operator[](usize i) const { return data_[i]; }
    constexpr u8 byte(usize i) const { return static_cast<u8>(data_[i]); }

    constexpr Str substr(usize pos, usize count = npos) const {
        if (pos > size_) pos = size_;
        usize rest = size_ - pos;
        // Comparing with the rest avoids adding pos and count, which would wrap for npos: size 5,
        // pos 3 and npos give 2 bytes.
        return Str(data_ + pos, count < rest ? count : rest);
    }
    constexpr Str first(usize n) const { return substr(0, n); }
    constexpr Str drop(usize n) const { return substr(n); }

    constexpr usize find(char c, usize from = 0) const {
        for (usize i = from; i < size_; ++i)
            if (data_[i] == c) return i;
        return npos;
    }
    constexpr usize rfind(char c) const {
        // i stays one above the index tested, because an unsigned index could not count down past
        // 0.
        for (usize i = size_; i > 0; --i)
            if (data_[i - 1] == c) return i - 1;
        return npos;
    }
    usize find(Str needle, usize from = 0) const {
        if (needle.size_ > size_) return npos;
        for (usize i = from; i + needle.size_ <= size_; ++i)
            if (sys::bytes_equal(data_ + i, needle.data_, needle.size_)) return i;
        return npos;
    }
    bool contains(char c) const { return find(c) != npos; }

    bool operator==(Str other) const {
        return size_ == other.size_ && sys::bytes_equal(data_, other.data_, size_);
    }
    bool starts_with(Str prefix) const {
        return prefix.size_ <= size_ && sys::bytes_equal(data_, prefix.data_, prefix.size_);
    }
    bool ends_with(Str suffix) const {
        return suffix.size_ <= size_ &&
               sys::bytes_equal(data_ + size_ - suffix.size_, suffix.data_, suffix.size_);
    }
    constexpr bool starts_with(char c) const { return size_ && data_[0] == c; }

    // Byte order, as memcmp gives it; shorter prefixes first.
    int compare(Str other) const {
        usize n = size_ < other.size_ ? size_ : other.size_;
        // With "ab" against "abc", n is 2, memcmp gives 0 and the sizes decide, giving -1. When n
        // is 0 memcmp is skipped.
        int c = n ? __builtin_memcmp(data_, other.data_, n) : 0;
        if (c != 0) return c;
        return size_ < other.size_ ? -1 : (size_ > other.size_ ? 1 : 0);
    }
    bool operator<(Str other) const { return compare(other) < 0; }

  private:
    const char* data_ = "";
    usize size_ = 0;
};

constexpr char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
constexpr bool ascii_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
constexpr bool ascii_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool ascii_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Equal when only ASCII letters differ in case.
constexpr bool equals_ignore_ascii_case(Str a, Str b) {
    if (a.size() != b.size()) return false;
    for (usize i = 0; i < a.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return true;
}

} // namespace mirel
