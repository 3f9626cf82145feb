// Values carried by bus events, call arguments and call results: a sequence of tagged values
// with nothing between them and no count.
#pragma once

#include "sys/optional.h"
#include "sys/result.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::bus {

enum class ValueKind : u8 { Int = 1, Num = 2, Bool = 3, Str = 4, Triple = 5 };

class Value {
  public:
    static Value integer(i64 v);
    static Value number(double v);
    static Value boolean(bool v);
    static Value text(Str v);
    static Value triple(u32 a, u32 b, u32 c);

    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    Value clone() const;

    ValueKind kind() const { return kind_; }
    i64 as_int() const { return int_; }
    double as_num() const { return num_; }
    bool as_bool() const { return int_ != 0; }
    Str as_str() const { return text_.view(); }
    const u32 (&as_triple() const)[3] { return triple_; }

    // An `Int`, or a `Num` holding a whole number of magnitude below 9e15.
    Optional<i64> integer_value() const;

  private:
    Value(ValueKind kind) : kind_(kind) {}
    ValueKind kind_;
    i64 int_ = 0;
    double num_ = 0;
    u32 triple_[3] = {};
    String text_;
};

// Appends the encoding of every value; a text longer than 65535 bytes is cut back to a whole
// character.
void encode(Vec<u8>& out, const Vec<Value>& values);
void encode_one(Vec<u8>& out, const Value& value);

inline constexpr Str invalid_values_text = "not a valid value sequence";

// The whole sequence, or `InvalidArgument`: an unknown tag, data shorter than its tag needs or
// a text that is not UTF-8 makes all of it invalid.
Result<Vec<Value>> decode(const u8* bytes, usize size);

} // namespace mirel::bus
