/*
 * Builds tagged values and converts sequences of them to and from bytes. Each value is written as
 * one tag byte followed by data whose size the tag fixes, except for text, which carries its own
 * length. The decoder walks the same layout and checks the bytes left before each read, so encoder
 * and decoder must change together.
 */
#include "bus/values.h"

#include "bus/text_field.h"
#include "sys/utf8.h"

namespace mirel::bus {
namespace {

// The largest length that the 16-bit field before a text can hold.
constexpr usize max_text = 65535;
// Doubles up to this magnitude hold every whole number exactly, with room to spare.
constexpr double integer_limit = 9e15;

// Copies the value's bytes in the machine's own order and without padding; `get` reads them back
// the same way.
template <typename T>
void put(Vec<u8>& out, T value) {
    u8 bytes[sizeof(T)];
    __builtin_memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T>
T get(const u8* at) {
    // Data after a tag or a text can start at any address, so it is copied out instead of being
    // read through a cast pointer.
    T value;
    __builtin_memcpy(&value, at, sizeof(T));
    return value;
}

} // namespace

Value Value::integer(i64 v) {
    Value value(ValueKind::Int);
    value.int_ = v;
    return value;
}

Value Value::number(double v) {
    Value value(ValueKind::Num);
    value.num_ = v;
    return value;
}

Value Value::boolean(bool v) {
    Value value(ValueKind::Bool);
    value.int_ = v ? 1 : 0;
    return value;
}

Value Value::text(Str v) {
    Value value(ValueKind::Str);
    value.text_ = String(v);
    return value;
}

Value Value::triple(u32 a, u32 b, u32 c) {
    Value value(ValueKind::Triple);
    value.triple_[0] = a;
    value.triple_[1] = b;
    value.triple_[2] = c;
    return value;
}

// Copies every field whatever the kind, so no case is needed per kind.
Value Value::clone() const {
    Value copy(kind_);
    copy.int_ = int_;
    copy.num_ = num_;
    __builtin_memcpy(copy.triple_, triple_, sizeof(triple_));
    copy.text_ = text_.clone();
    return copy;
}

Optional<i64> Value::integer_value() const {
    if (kind_ == ValueKind::Int) return int_;
    if (kind_ != ValueKind::Num) return {};
    // NaN fails both comparisons.
    if (!(num_ > -integer_limit && num_ < integer_limit)) return {};
    // The range test has to come first, since converting a double outside the range of `i64` is
    // undefined.
    i64 whole = i64(num_);
    // Accepts whole numbers only: 3.0 gives 3, while 3.5 is cut to 3, differs from the original
    // and gives nothing.
    if (double(whole) != num_) return {};
    return whole;
}

void encode_one(Vec<u8>& out, const Value& value) {
    out.push(u8(value.kind()));
    switch (value.kind()) {
    case ValueKind::Int:
        put(out, value.as_int());
        break;
    case ValueKind::Num:
        put(out, value.as_num());
        break;
    case ValueKind::Bool:
        out.push(value.as_bool() ? 1 : 0);
        break;
    case ValueKind::Str: {
        // Cut before the length is written: an uncut text of 65536 bytes would record a length of
        // 0, and its bytes would be read as further values.
        Str text = cut_at_character(value.as_str(), max_text);
        put(out, u16(text.size()));
        out.append(reinterpret_cast<const u8*>(text.data()), text.size());
        break;
    }
    case ValueKind::Triple:
        for (u32 word : value.as_triple()) put(out, word);
        break;
    }
}

void encode(Vec<u8>& out, const Vec<Value>& values) {
    for (const Value& value : values) encode_one(out, value);
}

Result<Vec<Value>> decode(const u8* bytes, usize size) {
    const Error invalid = Error::invalid_argument(invalid_values_text);
    Vec<Value> values;
    usize at = 0;
    // Empty input skips the loop and gives an empty sequence, not an error.
    while (at < size) {
        u8 tag = bytes[at++];
        // Counted after the tag, so each size check below covers the data alone.
        usize rest = size - at;
        const u8* data = bytes + at;
        switch (tag) {
        case u8(ValueKind::Int):
            if (rest < 8) return invalid;
            values.push(Value::integer(get<i64>(data)));
            at += 8;
            break;
        case u8(ValueKind::Num):
            if (rest < 8) return invalid;
            values.push(Value::number(get<double>(data)));
            at += 8;
            break;
        case u8(ValueKind::Bool):
            if (rest < 1) return invalid;
            // Any nonzero byte reads as true, though the encoder writes only 1.
            values.push(Value::boolean(data[0] != 0));
            at += 1;
            break;
        case u8(ValueKind::Str): {
            if (rest < 2) return invalid;
            usize length = get<u16>(data);
            // Subtracting is sound because `rest` is at least 2 here. For the text "hi", `rest` is
            // at least 4, the length is 2, and `at` moves on by 4.
            if (rest - 2 < length) return invalid;
            Str text(reinterpret_cast<const char*>(data + 2), length);
            if (!utf8::valid(text)) return invalid;
            values.push(Value::text(text));
            at += 2 + length;
            break;
        }
        case u8(ValueKind::Triple):
            if (rest < 12) return invalid;
            values.push(Value::triple(get<u32>(data), get<u32>(data + 4), get<u32>(data + 8)));
            at += 12;
            break;
        default:
            // An unknown tag gives no size to skip, so the values after it cannot be found.
            return invalid;
        }
    }
    return values;
}

} // namespace mirel::bus
