#include "speech/request.h"

namespace mirel::speech {
namespace {

// Only the tests see it: a request that does not fit is ignored without a word.
constexpr Str not_a_request = "not a speech request the board takes";

constexpr i64 tag_min = -2147483647 - 1;
constexpr i64 tag_max = 2147483647;

Optional<i64> integer_at(const Vec<bus::Value>& values, usize at) {
    return at < values.size() ? values[at].integer_value() : Optional<i64>();
}

Optional<double> number_at(const Vec<bus::Value>& values, usize at) {
    if (at >= values.size()) return {};
    const bus::Value& v = values[at];
    if (v.kind() == bus::ValueKind::Int) return double(v.as_int());
    if (v.kind() == bus::ValueKind::Num) return v.as_num();
    return {};
}

Optional<Str> text_at(const Vec<bus::Value>& values, usize at) {
    if (at >= values.size() || values[at].kind() != bus::ValueKind::Str) return {};
    return values[at].as_str();
}

// Both "clear" and "say" name the speaker by these two.
bool read_speaker(const Vec<bus::Value>& values, u64& ped, i32& tag) {
    Optional<i64> handle = integer_at(values, 2);
    Optional<i64> t = integer_at(values, 3);
    if (!handle || !t || t.value() < tag_min || t.value() > tag_max) return false;
    ped = u64(handle.value());
    tag = i32(t.value());
    return true;
}

u8 priority_of(i64 value) {
    return value == 1 || value == 2 ? u8(value) : 0;
}

// 0 to 2 as asked; anything else is carried as 3, which leaves the drawing to the setting.
u8 display_of(i64 value) {
    return value >= 0 && value <= 2 ? u8(value) : display_other;
}

Result<Request> read_say(Str sender, const Vec<bus::Value>& values) {
    Request request;
    Line& line = request.line;
    Optional<Str> text = text_at(values, 4);
    Optional<double> secs = number_at(values, 5);
    Optional<Str> label = text_at(values, 6);
    Optional<i64> colour = integer_at(values, 7);
    Optional<i64> priority = integer_at(values, 8);
    Optional<i64> display = integer_at(values, 9);
    Optional<double> size = number_at(values, 10);
    if (values.size() < say_values || !read_speaker(values, line.ped, line.tag) || !text || !secs ||
        !label || !colour || !priority || !display || !size)
        return Error::invalid_argument(not_a_request);

    line.text = String(text.value());
    line.label = String(label.value());
    line.sender = String(sender);
    // Not a number means automatic, and the normal size: the drawing needs numbers.
    line.secs = secs.value() == secs.value() ? secs.value() : 0;
    line.size = size.value() == size.value() ? float(size.value()) : 1.0f;
    line.colour = u32(u64(colour.value()) & 0xFFFFFF);
    line.priority = priority_of(priority.value());
    line.display = display_of(display.value());
    // The glyph is optional: anything but a text there is no glyph.
    if (Optional<Str> glyph = text_at(values, 11)) line.glyph = Glyph::first_of(glyph.value());
    return request;
}

} // namespace

Result<Request> read_request(Str sender, const Vec<bus::Value>& values) {
    Optional<i64> version = integer_at(values, 0);
    Optional<Str> op = text_at(values, 1);
    if (!version || version.value() <= 0 || !op) return Error::invalid_argument(not_a_request);
    if (op.value() == say_op) return read_say(sender, values);
    Request request;
    if (op.value() == clear_op) {
        request.kind = RequestKind::Clear;
        if (!read_speaker(values, request.ped, request.tag))
            return Error::invalid_argument(not_a_request);
        return request;
    }
    if (op.value() == clear_mod_op) {
        request.kind = RequestKind::ClearMod;
        request.sender = String(sender);
        return request;
    }
    return Error::invalid_argument(not_a_request);
}

} // namespace mirel::speech
