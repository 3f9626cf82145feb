// A "mirel.speech" bus event read as a request for the board. Every mod reads the same event
// the same way; one that does not fit is ignored by the board (it still reaches the mod's
// handlers).
#pragma once

#include "mirel/bus_value.h"
#include "speech/board.h"

namespace mirel::speech {

inline constexpr Str event_name = "mirel.speech";
inline constexpr Str say_op = "say";
inline constexpr Str clear_op = "clear";
inline constexpr Str clear_mod_op = "clear_mod";

// Values of a "say": version, "say", ped, tag, text, seconds, label, colour, priority,
// display, size, and then an optional glyph.
inline constexpr usize say_values = 11;

enum class RequestKind : u8 { Say, Clear, ClearMod };

struct Request {
    RequestKind kind = RequestKind::Say;
    Line line;     // a "say"'s line, its sender filled in
    u64 ped = 0;   // "clear"
    i32 tag = 0;   // "clear"
    String sender; // "clear_mod"
};

// The request, or `InvalidArgument` when a value does not fit. Integers are
// `Int`s or whole `Num`s below 9e15 in magnitude; a tag must fit 32 bits signed.
Result<Request> read_request(Str sender, const Vec<bus::Value>& values);

} // namespace mirel::speech
