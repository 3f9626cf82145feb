// A fixed-size unsigned integer for exact decimal and binary float conversions: reading a
// decimal text into a float, and writing a float's exact value as decimal digits.
#pragma once

#include "sys/fatal.h"

#include <bit>

namespace mirel::config {

template <usize Limbs>
class BigUnsigned {
  public:
    static constexpr usize limb_count = Limbs;

    explicit BigUnsigned(u32 value = 0) {
        if (value) limbs_[0] = value, used_ = 1;
    }

    bool zero() const { return used_ == 0; }
    usize bits() const {
        return used_ ? used_ * 32 - usize(std::countl_zero(limbs_[used_ - 1])) : 0;
    }
    u32 low() const { return used_ ? limbs_[0] : 0; }

    // this = this * factor + addend.
    void mul_add(u32 factor, u32 addend) {
        u64 carry = addend;
        for (usize i = 0; i < used_; ++i) {
            u64 t = u64(limbs_[i]) * factor + carry;
            limbs_[i] = u32(t);
            carry = t >> 32;
        }
        if (carry) {
            MIREL_CHECK(used_ < limb_count, "float conversion operand too large");
            limbs_[used_++] = u32(carry);
        }
    }
    void multiply(u32 factor) { mul_add(factor, 0); }

    void shift_left(usize count) {
        if (zero() || count == 0) return;
        MIREL_CHECK(bits() + count <= limb_count * 32, "float conversion operand too large");
        usize whole = count / 32, part = count % 32;
        usize new_used = (bits() + count + 31) / 32;
        // Downwards, so every source limb is read before it is overwritten.
        for (usize i = new_used; i-- > 0;) {
            u32 hi = i >= whole && i - whole < used_ ? limbs_[i - whole] : 0;
            u32 lo = part && i >= whole + 1 && i - whole - 1 < used_ ? limbs_[i - whole - 1] : 0;
            limbs_[i] = part ? (hi << part) | (lo >> (32 - part)) : hi;
        }
        used_ = new_used;
    }

    // -1, 0 or 1 as this is less than, equal to or greater than `other`.
    int compare(const BigUnsigned& other) const {
        if (used_ != other.used_) return used_ < other.used_ ? -1 : 1;
        for (usize i = used_; i-- > 0;)
            if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
        return 0;
    }

    // Requires *this >= other.
    void subtract(const BigUnsigned& other) {
        u64 borrow = 0;
        for (usize i = 0; i < used_; ++i) {
            u64 rhs = u64(i < other.used_ ? other.limbs_[i] : 0) + borrow;
            borrow = limbs_[i] < rhs;
            limbs_[i] = u32(u64(limbs_[i]) + (borrow << 32) - rhs);
        }
        trim();
    }

    // this = this / divisor; returns the remainder.
    u32 divide(u32 divisor) {
        u64 remainder = 0;
        for (usize i = used_; i-- > 0;) {
            u64 t = (remainder << 32) | limbs_[i];
            limbs_[i] = u32(t / divisor);
            remainder = t % divisor;
        }
        trim();
        return u32(remainder);
    }

  private:
    void trim() {
        while (used_ && limbs_[used_ - 1] == 0) --used_;
    }

    u32 limbs_[limb_count] = {};
    usize used_ = 0;
};

} // namespace mirel::config
