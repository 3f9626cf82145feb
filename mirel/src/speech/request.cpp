#include "speech/request.h"

#include "sys/utf8.h"

namespace mirel::speech {
namespace {

constexpr Str bad_version = "the speech request's version is not a whole number above 0";
constexpr Str bad_operation =
    "the speech request's operation is not \"say\", \"clear\" or \"clear_mod\"";
constexpr Str too_few_values = "the speech request has too few values";
constexpr Str bad_ped = "the speech request's ped handle is not a whole number";
constexpr Str bad_tag = "the speech request's tag is not a 32-bit whole number";
constexpr Str bad_text = "the speech request's text is not a text";
constexpr Str bad_secs = "the speech request's seconds are not a number";
constexpr Str bad_label = "the speech request's label is not a text";
constexpr Str bad_colour = "the speech request's colour is not a whole number";
constexpr Str bad_priority = "the speech request's priority is not a whole number";
constexpr Str bad_display = "the speech request's display is not a whole number";
constexpr Str bad_size = "the speech request's size is not a number";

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
Status read_speaker(const Vec<bus::Value>& values, u64& ped, i32& tag) {
    Optional<i64> handle = integer_at(values, 2);
    if (!handle) return Error::invalid_argument(bad_ped);
    Optional<i64> t = integer_at(values, 3);
    if (!t || t.value() < tag_min || t.value() > tag_max) return Error::invalid_argument(bad_tag);
    ped = u64(handle.value());
    tag = i32(t.value());
    return {};
}

u8 priority_of(i64 value) {
    return value == 1 || value == 2 ? u8(value) : 0;
}

// 0 to 2 as asked; anything else is carried as 3, which leaves the drawing to the setting.
u8 display_of(i64 value) {
    return value >= 0 && value <= 2 ? u8(value) : display_other;
}

Str first_character(Str text) {
    if (text.empty()) return text;
    Optional<utf8::Decoded> c = utf8::decode(text, 0);
    return text.first(c ? c.value().length : 1);
}

Result<Request> read_say(Str sender, const Vec<bus::Value>& values) {
    if (values.size() < say_values) return Error::invalid_argument(too_few_values);
    Request request;
    Line& line = request.line;
    MIREL_TRY(read_speaker(values, line.ped, line.tag));
    Optional<Str> text = text_at(values, 4);
    if (!text) return Error::invalid_argument(bad_text);
    Optional<double> secs = number_at(values, 5);
    if (!secs) return Error::invalid_argument(bad_secs);
    Optional<Str> label = text_at(values, 6);
    if (!label) return Error::invalid_argument(bad_label);
    Optional<i64> colour = integer_at(values, 7);
    if (!colour) return Error::invalid_argument(bad_colour);
    Optional<i64> priority = integer_at(values, 8);
    if (!priority) return Error::invalid_argument(bad_priority);
    Optional<i64> display = integer_at(values, 9);
    if (!display) return Error::invalid_argument(bad_display);
    Optional<double> size = number_at(values, 10);
    if (!size) return Error::invalid_argument(bad_size);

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
    if (Optional<Str> glyph = text_at(values, 11))
        line.glyph = String(first_character(glyph.value()));
    return request;
}

} // namespace

Result<Request> read_request(Str sender, const Vec<bus::Value>& values) {
    Optional<i64> version = integer_at(values, 0);
    if (!version || version.value() <= 0) return Error::invalid_argument(bad_version);
    Optional<Str> op = text_at(values, 1);
    if (!op) return Error::invalid_argument(bad_operation);
    if (op.value() == say_op) return read_say(sender, values);
    Request request;
    if (op.value() == clear_op) {
        request.kind = RequestKind::Clear;
        MIREL_TRY(read_speaker(values, request.ped, request.tag));
        return request;
    }
    if (op.value() == clear_mod_op) {
        request.kind = RequestKind::ClearMod;
        request.sender = String(sender);
        return request;
    }
    return Error::invalid_argument(bad_operation);
}

} // namespace mirel::speech
