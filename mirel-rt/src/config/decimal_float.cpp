#include "config/decimal_float.h"

#include "config/big_unsigned.h"

#include "sys/fatal.h"

#include <bit>

namespace mirel::config {
namespace {

constexpr Error not_a_number = Error::invalid_argument("not a decimal number");

// Enough for every scaled operand of the conversion below.
using Big = BigUnsigned<32>;

// A float's breakpoints (the floats and the midpoints between them) need at most 113
// significant decimal digits; digits beyond these only tell whether the tail is non-zero.
constexpr usize kept_digits = 160;
constexpr i64 exponent_limit = i64{1} << 40;

constexpr u32 float_inf_bits = 0x7F800000;
constexpr u32 float_nan_bits = 0x7FC00000;

float from_bits(u32 sign, u32 magnitude) {
    return std::bit_cast<float>((sign << 31) | magnitude);
}

// The magnitude bits of the float nearest to digits * 10^exp10 (ties to even).
u32 round_to_float(const Big& digits, usize digit_count, i64 exp10) {
    // Cheap bounds first: 10^39 is above the largest float, 10^-46 below half the smallest.
    if (i64(digit_count) - 1 + exp10 >= 39) return float_inf_bits;
    if (i64(digit_count) + exp10 <= -46) return 0;

    Big num = digits, den(1);
    if (exp10 >= 0)
        for (i64 i = 0; i < exp10; ++i) num.mul_add(10, 0);
    else
        for (i64 i = 0; i < -exp10; ++i) den.mul_add(10, 0);

    // Find e and q with q * 2^e the value's truncation, 2^23 <= q < 2^24 unless subnormal.
    i64 e = i64(num.bits()) - i64(den.bits()) - 24;
    if (e < -149) e = -149;
    for (;;) {
        Big a = num, b = den;
        if (e >= 0)
            b.shift_left(usize(e));
        else
            a.shift_left(usize(-e));
        u32 q = 0;
        for (int bit = 25; bit >= 0; --bit) {
            Big step = b;
            step.shift_left(usize(bit));
            if (a.compare(step) >= 0) {
                a.subtract(step);
                q |= u32{1} << bit;
            }
        }
        if (q >= (u32{1} << 24)) {
            ++e;
            continue;
        }
        if (q < (u32{1} << 23) && e > -149) {
            --e;
            continue;
        }
        // a is now the remainder; compare it with half of b.
        a.shift_left(1);
        int half = a.compare(b);
        if (half > 0 || (half == 0 && (q & 1))) ++q;
        if (q == (u32{1} << 24)) q >>= 1, ++e;
        if (e > 104) return float_inf_bits;
        if (q < (u32{1} << 23)) return q; // subnormal
        return (u32(e + 150) << 23) | (q & 0x7FFFFF);
    }
}

} // namespace

Result<float> parse_float(Str text) {
    usize i = 0;
    u32 sign = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-';
    Str rest = text.drop(i);
    if (equals_ignore_ascii_case(rest, "inf") || equals_ignore_ascii_case(rest, "infinity")) {
        return from_bits(sign, float_inf_bits);
    }
    if (equals_ignore_ascii_case(rest, "nan")) {
        return from_bits(sign, float_nan_bits);
    }

    // value = digits * 10^(scale + written exponent)
    Big digits;
    usize digit_count = 0;
    i64 scale = 0;
    bool any_digit = false, tail_nonzero = false;
    auto take = [&](char c, bool fraction) {
        any_digit = true;
        u32 d = u32(c - '0');
        if (digit_count == 0 && d == 0) {
            if (fraction && scale > -exponent_limit) --scale;
            return;
        }
        if (digit_count < kept_digits) {
            digits.mul_add(10, d);
            ++digit_count;
            if (fraction) --scale;
        } else {
            tail_nonzero |= d != 0;
            if (!fraction && scale < exponent_limit) ++scale;
        }
    };
    for (; i < text.size() && ascii_digit(text[i]); ++i) take(text[i], false);
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && ascii_digit(text[i]); ++i) take(text[i], true);
    if (!any_digit) return not_a_number;
    i64 exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
        bool exponent_digit = false;
        for (; i < text.size() && ascii_digit(text[i]); ++i) {
            exponent_digit = true;
            if (exponent < exponent_limit) exponent = exponent * 10 + (text[i] - '0');
        }
        if (!exponent_digit) return not_a_number;
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) return not_a_number;

    if (digit_count == 0) {
        return from_bits(sign, 0);
    }
    // A non-zero tail lies strictly between two kept-digit neighbours, where no breakpoint
    // can be: one more digit 1 stands for it exactly enough.
    if (tail_nonzero) {
        digits.mul_add(10, 1);
        ++digit_count;
        --scale;
    }
    return from_bits(sign, round_to_float(digits, digit_count, scale + exponent));
}

} // namespace mirel::config
