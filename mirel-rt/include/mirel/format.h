// Text formatting with `{}` placeholders: `{}`, `{:>6}`, `{:<28}`, `{:03}`, `{:#010x}`, `{:08X}`,
// `{:.3}` for floats. `{{` and `}}` are literal braces. A float without a precision is
// written in its shortest form ("3", "0.1"), a double only when a float holds it exactly
// (else with six decimals). Arguments beyond the placeholders
// are ignored; a placeholder without an argument is left out.
//
// A width above `max_format_width` or a precision above `max_format_precision` is refused:
// the placeholder is copied to the output as written and its argument is used up, so the
// fault shows in the text and later placeholders keep their arguments.
#pragma once

#include "mirel/string.h"

#include <type_traits>

namespace mirel {

struct FormatArg {
    enum class Kind : u8 { Text, Signed, Unsigned, Float, Char } kind;
    union {
        Str text;
        i64 s;
        u64 u;
        double f;
        char c;
    };

    FormatArg(Str v) : kind(Kind::Text), text(v) {}
    FormatArg(const String& v) : kind(Kind::Text), text(v.view()) {}
    FormatArg(const char* v) : kind(Kind::Text), text(Str::from_cstr(v)) {}
    FormatArg(char v) : kind(Kind::Char), c(v) {}
    FormatArg(bool v) : kind(Kind::Text), text(v ? Str("true") : Str("false")) {}
    FormatArg(float v) : kind(Kind::Float), f(v) {}
    FormatArg(double v) : kind(Kind::Float), f(v) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_signed_v<T> && !std::is_same_v<T, char>) FormatArg(T v)
        : kind(Kind::Signed), s(v) {}
    template <typename T>
    requires(std::is_integral_v<T>&& std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
        FormatArg(T v)
        : kind(Kind::Unsigned), u(v) {}
    template <typename E>
    requires std::is_enum_v<E> FormatArg(E v)
        : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
};

inline constexpr usize max_format_width = 255;
// Ten to this power, times the value, must stay well inside 64 bits.
inline constexpr usize max_format_precision = 9;

void format_args(String& out, Str tmpl, const FormatArg* args, usize count);

template <typename... Args>
void format_into(String& out, Str tmpl, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        format_args(out, tmpl, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        format_args(out, tmpl, list, sizeof...(Args));
    }
}

template <typename... Args>
String format(Str tmpl, const Args&... args) {
    String out;
    format_into(out, tmpl, args...);
    return out;
}

// Decimal digits of an unsigned number into `out`.
void append_uint(String& out, u64 value);

} // namespace mirel
