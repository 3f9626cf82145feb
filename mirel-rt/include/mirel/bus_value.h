// Values carried by bus events, command arguments and command results between mods: each one
// an `Int`, `Num`, `Bool`, `Str` or `Triple`.
#pragma once

#include "mirel/optional.h"
#include "mirel/result.h"
#include "mirel/string.h"
#include "mirel/vec.h"

namespace mirel::bus {

enum class ValueKind : u8 { Int = 1, Num = 2, Bool = 3, Str = 4, Triple = 5 };

class Value {
  public:
    static Value integer(i64 v);
    static Value number(double v);
    static Value boolean(bool v);
    // Cut back to a whole character at 65535 bytes when sent.
    static Value text(Str v);
    static Value triple(u32 a, u32 b, u32 c);

    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    Value clone() const;

    ValueKind kind() const { return kind_; }
    // Each reads the value of its kind (`as_bool` also an `Int`'s): check `kind()` first.
    i64 as_int() const { return int_; }
    double as_num() const { return num_; }
    bool as_bool() const { return int_ != 0; }
    Str as_str() const { return text_.view(); }
    const u32 (&as_triple() const)[3] { return triple_; }

    // An `Int`, or a `Num` holding a whole number of magnitude below 9e15: how a number from
    // a mod that only sends `Num`s is read as a count.
    Optional<i64> integer_value() const;

  private:
    Value(ValueKind kind) : kind_(kind) {}
    ValueKind kind_;
    i64 int_ = 0;
    double num_ = 0;
    u32 triple_[3] = {};
    String text_;
};

// What a command of another mod answered.
struct CommandAnswer {
    // Its result values, or the error: `NoSuchExport` (no such mod alive, or no such command,
    // or it is not running), `Busy`, `Failed` (the command failed, or its result was too long
    // or not valid), `InvalidArgument` (it refused the arguments).
    Result<Vec<Value>> result;
    // When the command itself failed: its error's English text, as the other mod sent it.
    String failure_text;
};

} // namespace mirel::bus
