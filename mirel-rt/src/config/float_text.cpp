#include "config/float_text.h"

#include "config/big_unsigned.h"

#include "sys/fatal.h"

#include <bit>

namespace mirel::config {
namespace {

// Exact arithmetic on a float's value: its significand times a power of 2, 5 or 10 fits in
// 384 bits.
using Digits = BigUnsigned<12>;

void multiply_by_power_of_2(Digits& d, int n) {
    for (; n > 0; n -= 31) d.multiply(1u << (n < 31 ? n : 31));
}
void multiply_by_power_of_10(Digits& d, int n) {
    for (; n >= 9; n -= 9) d.multiply(1000000000);
    for (; n > 0; --n) d.multiply(10);
}

// The decimal digits of `value`, most significant first; returns their count.
usize write_digits(Digits value, char* out, usize room) {
    char reversed[Digits::limb_count * 10];
    usize n = 0;
    while (!value.zero()) {
        u32 remainder = value.divide(1000000000);
        for (int i = 0; i < 9; ++i) {
            reversed[n++] = char('0' + remainder % 10);
            remainder /= 10;
        }
    }
    while (n > 1 && reversed[n - 1] == '0') --n;
    MIREL_CHECK(n <= room, "float digits buffer");
    for (usize i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
    return n;
}

constexpr usize max_exact_digits = 120;
constexpr usize max_shortest_digits = 9; // always enough for a float

// A decimal `digits` (count `n`, no leading zero) times 10^`exponent`.
struct Decimal {
    char digits[max_exact_digits];
    usize n = 0;
    int exponent = 0;
};

// `exact` rounded to `p` digits, up or down.
Decimal rounded(const Decimal& exact, usize p, bool up) {
    Decimal out;
    usize kept = exact.n < p ? exact.n : p;
    for (usize i = 0; i < kept; ++i) out.digits[i] = exact.digits[i];
    out.n = kept;
    out.exponent = exact.exponent + int(exact.n - kept);
    if (up) {
        usize i = kept;
        while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
        if (i == 0) {
            // 99.. rolled over to 100..: one digit more in front, one less behind.
            for (usize j = kept; j > 0; --j) out.digits[j] = out.digits[j - 1];
            out.digits[0] = '1';
            ++out.n;
        } else {
            ++out.digits[i - 1];
        }
    }
    while (out.n > 1 && out.digits[out.n - 1] == '0') {
        --out.n;
        ++out.exponent;
    }
    return out;
}

// Whether `exact` cut to `p` digits is nearer to the next `p`-digit number than to itself
// (ties to an even last digit).
bool nearer_up(const Decimal& exact, usize p) {
    if (exact.n <= p) return false;
    char next = exact.digits[p];
    if (next != '5') return next > '5';
    for (usize i = p + 1; i < exact.n; ++i)
        if (exact.digits[i] != '0') return true;
    return (exact.digits[p - 1] - '0') % 2 == 1;
}

bool exact_at(const Decimal& exact, usize p) {
    for (usize i = p; i < exact.n; ++i)
        if (exact.digits[i] != '0') return false;
    return true;
}

void append_scientific(String& out, const Decimal& d) {
    out.push(d.digits[0]);
    if (d.n > 1) {
        out.push('.');
        out.append(Str(d.digits + 1, d.n - 1));
    }
    int e = d.exponent + int(d.n) - 1;
    out.push('e');
    out.push(e < 0 ? '-' : '+');
    u32 magnitude = u32(e < 0 ? -e : e);
    char buffer[4];
    usize k = 0;
    do {
        buffer[k++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (k) out.push(buffer[--k]);
}

// The decimals that read back to one float: those strictly between the midpoints to its two
// neighbours, and the midpoints themselves when its significand is even (ties go to even).
// Bounds are in units of 2^`power`.
struct ReadBackRange {
    u32 low, high;
    int power;
    bool inclusive;
};

ReadBackRange read_back_range(u32 significand, int power, bool narrow_below) {
    // In quarters of the float's unit: the value is 4m, the midpoint above 4m + 2, the one
    // below 4m - 2, or 4m - 1 where the float below is twice as near (a power of two).
    return {4 * significand - (narrow_below ? 1 : 2), 4 * significand + 2, power - 2,
            significand % 2 == 0};
}

// Compares the decimal `d` with `bound` × 2^`power`, both scaled to integers.
int compare_with(const Decimal& d, u32 bound, int power) {
    u32 digits = 0;
    for (usize i = 0; i < d.n; ++i) digits = digits * 10 + u32(d.digits[i] - '0');
    Digits left(digits), right(bound);
    if (d.exponent > 0) multiply_by_power_of_10(left, d.exponent);
    if (d.exponent < 0) multiply_by_power_of_10(right, -d.exponent);
    if (power < 0) multiply_by_power_of_2(left, -power);
    if (power > 0) multiply_by_power_of_2(right, power);
    return left.compare(right);
}

bool reads_back(const Decimal& d, const ReadBackRange& range) {
    int below = compare_with(d, range.low, range.power);
    int above = compare_with(d, range.high, range.power);
    if (range.inclusive) return below >= 0 && above <= 0;
    return below > 0 && above < 0;
}

void append_plain(String& out, const Decimal& d) {
    // The position of the decimal point counted from the first digit.
    int point = int(d.n) + d.exponent;
    if (point >= int(d.n) && point <= 21) {
        out.append(Str(d.digits, d.n));
        out.append_repeated('0', usize(point) - d.n);
    } else if (point > 0 && point <= 21) {
        out.append(Str(d.digits, usize(point)));
        out.push('.');
        out.append(Str(d.digits + point, d.n - usize(point)));
    } else if (point > -6 && point <= 0) {
        out.append("0.");
        out.append_repeated('0', usize(-point));
        out.append(Str(d.digits, d.n));
    } else {
        append_scientific(out, d);
    }
}

} // namespace

void append_shortest(String& out, float value) {
    u32 bits = std::bit_cast<u32>(value);
    bool negative = bits >> 31;
    u32 field = (bits >> 23) & 0xFF;
    u32 fraction = bits & 0x7FFFFF;
    if (field == 0xFF) {
        if (fraction) {
            out.append("NaN");
            return;
        }
        out.append(negative ? Str("-Infinity") : Str("Infinity"));
        return;
    }
    if (negative) out.push('-');
    if (field == 0 && fraction == 0) {
        out.push('0');
        return;
    }
    u32 significand = field ? fraction | 0x800000 : fraction;
    int power = (field ? int(field) : 1) - 150; // value = significand * 2^power
    Digits exact_value(significand);
    Decimal exact;
    if (power >= 0) {
        multiply_by_power_of_2(exact_value, power);
    } else {
        // significand * 2^power = significand * 5^-power * 10^power
        constexpr u32 five_to_13 = 1220703125;
        int left = -power;
        for (; left >= 13; left -= 13) exact_value.multiply(five_to_13);
        for (; left > 0; --left) exact_value.multiply(5);
        exact.exponent = power;
    }
    exact.n = write_digits(exact_value, exact.digits, max_exact_digits);
    ReadBackRange range = read_back_range(significand, power, field > 1 && fraction == 0);

    for (usize p = 1; p <= max_shortest_digits; ++p) {
        if (exact_at(exact, p)) {
            append_plain(out, rounded(exact, p, false));
            return;
        }
        // The nearest p-digit number first; near a power of two the gap below is half the
        // gap above, so the other neighbour may read back when the nearest does not.
        bool up = nearer_up(exact, p);
        Decimal nearest = rounded(exact, p, up);
        if (reads_back(nearest, range)) {
            append_plain(out, nearest);
            return;
        }
        Decimal other = rounded(exact, p, !up);
        if (reads_back(other, range)) {
            append_plain(out, other);
            return;
        }
    }
    MIREL_CHECK(false, "no float text of at most 9 digits reads back");
}

} // namespace mirel::config
