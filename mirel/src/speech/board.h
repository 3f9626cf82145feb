// The speech board: which peds are talking, what each says now and what waits, built by every
// mod from the same "mirel.speech" requests in the same order, so that any of them can take
// over the drawing. It decides limits and timing only; it knows nothing of the game or the bus.
// Touched on the home thread only, in the event step (requests) and the speech step (`tick`).
#pragma once

#include "settings/runtime_settings.h"
#include "speech/line_draw.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::speech {

// Fixed limits of every board: mods of any version must agree on them.
inline constexpr usize queue_limit = 4;
inline constexpr usize speaker_limit = 48;
inline constexpr u64 gap_between_lines_ms = 350;
inline constexpr u64 talked_window_ms = 25000;
inline constexpr u64 ambient_gap_ms = 3000;
inline constexpr u64 repeat_window_ms = 6000;
// After a "clear", an ambient line waits this long past the cleared line's start.
inline constexpr u64 cleared_talk_ms = 5000;

// How a line wants to be drawn; 0 and 3 leave it to the `mode` setting.
inline constexpr u8 display_setting = 0;
inline constexpr u8 display_bubble = 1;
inline constexpr u8 display_subtitle = 2;
inline constexpr u8 display_other = 3;

// One UTF-8 character (the first of a text), held in place; empty for none.
struct Glyph {
    char bytes[4] = {};
    u8 length = 0;

    static Glyph first_of(Str text);
    Str view() const { return Str(bytes, length); }
    operator Str() const { return view(); }
    usize size() const { return length; }
    bool empty() const { return length == 0; }
};

// One request to say something, as it waits in a queue or is shown.
struct Line {
    String text;   // UTF-8
    String label;  // may be empty
    String sender; // the sending mod's bus name
    u64 ped = 0;   // the ped's script handle
    i32 tag = 0;   // with `ped`, names the speaker
    Glyph glyph;   // drawn before the label
    u32 colour = 0xFFFFFF;
    float size = 1.0f; // text size factor
    double secs = 0;   // asked display time; 0 or less: from the text's length
    u8 priority = 0;   // 0 ambient, 1, 2
    u8 display = display_setting;
    u32 hash = 0; // text_hash(text), set by the board
};

// The line a speaker is saying now: `end_ms` is when it is taken off.
struct ShownLine {
    Line line;
    u64 start_ms = 0;
    u64 end_ms = 0;
    LineDraw draw; // reset when the line starts; the renderer's
};

struct RecentText {
    u32 hash;
    u64 expiry_ms; // counts while later than now
};

// One ped handle and tag. Only the board changes these fields, except `current.draw`.
struct Speaker {
    u64 ped = 0;
    i32 tag = 0;
    bool speaking = false; // `current` holds a line
    ShownLine current;
    Vec<Line> queue; // at most `queue_limit`, higher priority first, then first come
    Vec<RecentText> recent;
    u64 next_start_ms = 0;   // no waiting line starts before this
    u64 talked_until_ms = 0; // an ambient line is refused before this
};

enum class OutcomeKind : u8 { Started, Queued, Interrupted, Dropped };
enum class DropReason : u8 {
    None,
    AmbientOff,
    AmbientJustStarted,
    TooManySpeakers,
    JustSaidThat,
    TalkedLately,
    QueueFull,
};

struct Outcome {
    OutcomeKind kind;
    DropReason reason = DropReason::None; // `Dropped` only
    bool operator==(const Outcome&) const = default;
};

// "ambient lines are off", ...; empty for `None`.
Str drop_reason_text(DropReason reason);
// The diagnostic form: `Started`, or `Dropped("the ped's queue is full")`.
void append_outcome(String& out, Outcome outcome);

// 32-bit FNV-1a of the text's bytes.
u32 text_hash(Str text);
// How long a line stays, in ms: 1.5 s + 0.055 s a character (at least 2 s, at most 9 s) unless
// the line asks for its own time, then at least `min_secs`, within 0.5 to 30 s.
u64 line_duration_ms(Str text, double line_secs, float min_secs);

class Board {
  public:
    explicit Board(const SpeechSettings& settings = {}) { use_settings(settings); }

    // `enabled`, `ambient` and `secs`; copied in on every tick.
    void use_settings(const SpeechSettings& settings) {
        enabled_ = settings.enabled;
        ambient_ = settings.ambient;
        min_secs_ = settings.secs;
    }

    // A "say" and what became of it; `ignored` when the board is off.
    struct Said {
        bool ignored;
        Outcome outcome;
    };
    Said say(Line&& line, u64 now);
    // Every waiting line of that speaker goes and its current line is taken off.
    void clear(u64 ped, i32 tag, u64 now);
    // The lines `sender` sent: waiting ones go, current ones are taken off.
    void clear_mod(Str sender, u64 now);

    // The speech step: lines that have run their time are taken off, waiting ones start, and
    // speakers with nothing left to remember go.
    void tick(u64 now);

    // In creation order. The renderer may change each current line's `draw`, nothing else.
    const Vec<Speaker>& speakers() const { return speakers_; }
    Vec<Speaker>& speakers() { return speakers_; }
    // Lines taken off screen since `forget_taken_off`, in the order taken off: the renderer
    // removes those it gave to the game's subtitle display.
    const Vec<ShownLine>& taken_off() const { return taken_off_; }
    void forget_taken_off() { taken_off_.clear(); }

    // Lines being said and waiting, for the renderer's status line.
    usize lines_being_said() const;
    usize lines_waiting() const;

  private:
    Speaker* find(u64 ped, i32 tag);
    // A fresh speaker at the end, or null when all `speaker_limit` have something to say.
    Speaker* add_speaker(u64 ped, i32 tag);
    void start(Speaker& speaker, Line&& line, u64 now);
    void take_off(Speaker& speaker);
    Outcome queue(Speaker& speaker, Line&& line);

    bool enabled_ = true;
    bool ambient_ = true;
    float min_secs_ = 0;
    bool ambient_started_ = false;
    u64 ambient_start_ms_ = 0;
    Vec<Speaker> speakers_;
    Vec<ShownLine> taken_off_;
};

} // namespace mirel::speech
