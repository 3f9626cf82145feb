// Speech lines: a mod makes a ped say a short line, drawn over the ped's head or as a subtitle
// by the one mod that draws every mod's lines, through `ctx.speech()`.
//
// A request goes to every mod on the bus, this one included, and each keeps the same board of
// who is talking from them, so that any of them can take the drawing over; it reaches the board
// on the next tick. The board decides: at most 48 peds talk, 4 lines wait per ped, a ped does
// not repeat a text within 6 s, and ambient lines (priority `Ambient`) stay 3 s apart and only
// go to a ped that has been quiet for 25 s. A line the board refuses is not retried; the
// drawing mod's log says why. A mod running alone draws its own lines.
#pragma once

#include "mirel/native_args.h"
#include "mirel/result.h"
#include "mirel/str.h"

namespace mirel {

class ModBus;

// Higher interrupts lower; `Ambient` lines only go where nothing else is said.
enum class SpeechPriority : u8 { Ambient = 0, Normal = 1, Urgent = 2 };
// How the line wants to be drawn; `Setting` follows the player's `speech.mode`.
enum class SpeechDisplay : u8 { Setting = 0, Bubble = 1, Subtitle = 2 };

struct SpeechLine {
    Str label;             // shown before the text, for example the speaker's name; may be empty
    u32 colour = 0xFFFFFF; // 0xRRGGBB
    SpeechPriority priority = SpeechPriority::Normal;
    SpeechDisplay display = SpeechDisplay::Setting;
    float size = 1.0f; // times the player's `speech.size`
    float seconds = 0; // 0: 1.5 s + 0.055 s a character, 2 s to 9 s
    Str glyph;         // its first character is drawn before the label
    // With the ped, names the speaker: lines of one ped and tag wait for each other.
    i32 tag = 0;
};

// What a line's text, label and glyph may take together, in bytes: one bus event carries it.
inline constexpr usize speech_text_bytes_max = 360;

class SpeechOps {
  public:
    // `InvalidArgument` for a ped handle that is not valid, an empty text, a text, label or
    // glyph that is not UTF-8, text, label and glyph over `speech_text_bytes_max` bytes
    // together, a colour above 0xFFFFFF, or seconds or a size that are negative, zero (size) or
    // not finite; an error of the bus otherwise.
    Status say(ScriptHandle ped, Str text, const SpeechLine& line = {});
    // Takes the ped's current line (of that tag) off and drops its waiting lines.
    Status clear(ScriptHandle ped, i32 tag = 0);
    // Takes every line this mod asked for off, and drops its waiting ones.
    Status clear_mine();

  private:
    friend class ModContext;
    explicit SpeechOps(ModBus& bus) : bus_(bus) {}
    ModBus& bus_;
};

} // namespace mirel
