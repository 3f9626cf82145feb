// `ctx.speech()`: a mod's requests, posted as "mirel.speech" events. Alone, the mod's own
// board reads them from its own events, as on the bus.
#include "runtime/runtime.h"
#include "speech/request.h"
#include "sys/utf8.h"

namespace mirel {
namespace {

// Leads every request built here, ahead of the operation name, so a reader can tell the layout
// before it reads the rest.
constexpr i64 request_version = 1;

constexpr Str bad_ped = "the ped handle is not valid";
constexpr Str empty_text = "a speech line needs a text";
constexpr Str not_utf8 = "a speech line's text, label and glyph must be UTF-8";
constexpr Str too_long = "a speech line's text, label and glyph take more than 360 bytes";
constexpr Str bad_colour = "a speech line's colour is not 0xRRGGBB";
constexpr Str bad_seconds = "a speech line's seconds are not a finite number of 0 or more";
constexpr Str bad_size = "a speech line's size is not a finite number above 0";

// Infinity minus itself is NaN, which is not equal to 0, so both infinities fail here as well as
// NaN.
bool finite(float v) {
    return v == v && v - v == 0;
}

// Version and operation, then what the operation needs.
Vec<bus::Value> request_head(Str op) {
    Vec<bus::Value> values;
    values.push(bus::Value::integer(request_version));
    values.push(bus::Value::text(op));
    return values;
}

} // namespace

SpeechOps ModContext::speech() {
    return SpeechOps(runtime_.bus());
}

// The checks run in order and the first that fails decides the error; nothing is posted until all
// have passed.
Status SpeechOps::say(ScriptHandle ped, Str text, const SpeechLine& line) {
    if (!ped.valid()) return Error::invalid_argument(bad_ped);
    if (text.empty()) return Error::invalid_argument(empty_text);
    if (!utf8::valid(text) || !utf8::valid(line.label) || !utf8::valid(line.glyph))
        return Error::invalid_argument(not_utf8);
    // Only the first character is sent, so the size check below counts that and not the whole
    // `line.glyph`, though all of it had to be valid UTF-8.
    speech::Glyph glyph = speech::Glyph::first_of(line.glyph);
    if (text.size() + line.label.size() + glyph.size() > speech_text_bytes_max)
        return Error::invalid_argument(too_long);
    if (line.colour > 0xFFFFFF) return Error::invalid_argument(bad_colour);
    // Zero passes: the board then takes the display time from the text's length.
    if (!finite(line.seconds) || line.seconds < 0) return Error::invalid_argument(bad_seconds);
    if (!finite(line.size) || line.size <= 0) return Error::invalid_argument(bad_size);

    // Values are told apart by position alone, so their order is part of the request's format. The
    // glyph is optional and therefore comes last: a request has 11 values without it and 12 with
    // it.
    Vec<bus::Value> values = request_head(speech::say_op);
    values.push(bus::Value::integer(i64(ped.words[0])));
    values.push(bus::Value::integer(line.tag));
    values.push(bus::Value::text(text));
    values.push(bus::Value::number(double(line.seconds)));
    values.push(bus::Value::text(line.label));
    values.push(bus::Value::integer(i64(line.colour)));
    values.push(bus::Value::integer(i64(line.priority)));
    values.push(bus::Value::integer(i64(line.display)));
    values.push(bus::Value::number(double(line.size)));
    if (!glyph.empty()) values.push(bus::Value::text(glyph.view()));
    return bus_.post_event(speech::event_name, values);
}

// Ped and tag together name the speaker, so lines said to the same ped under another tag stay.
Status SpeechOps::clear(ScriptHandle ped, i32 tag) {
    if (!ped.valid()) return Error::invalid_argument(bad_ped);
    Vec<bus::Value> values = request_head(speech::clear_op);
    values.push(bus::Value::integer(i64(ped.words[0])));
    values.push(bus::Value::integer(tag));
    return bus_.post_event(speech::event_name, values);
}

// Carries neither ped nor tag: the board's `clear_mod` picks the lines by their sender.
Status SpeechOps::clear_mine() {
    return bus_.post_event(speech::event_name, request_head(speech::clear_mod_op));
}

} // namespace mirel
