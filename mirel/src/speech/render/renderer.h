// The speech host's drawing: every tick, the board's current lines become one frame for the
// speech movie (bubbles over the peds' heads, subtitles at the bottom), or, without the
// movie, lines in the game's own subtitle display.
#pragma once

#include "settings/runtime_settings.h"
#include "speech/line_draw.h"
#include "speech/log_cap.h"
#include "speech/render/hiding.h"
#include "speech/render/layout.h"
#include "speech/render/ports.h"
#include "sys/vec.h"

namespace mirel::speech {

// One speaker's current line as the board holds it; `draw` is the line's drawing state.
struct SpokenLine {
    u64 ped = 0;
    i32 tag = 0;
    Str text, label, glyph;
    u32 colour = 0;
    float size = 1;
    u8 priority = 0;
    u8 display = 0;
    u64 start_ms = 0, end_ms = 0;
    LineDraw* draw = nullptr;
};

// A line the board took off this tick, with the drawing state it had.
struct LineTakenOff {
    u64 ped = 0;
    const LineDraw* draw = nullptr;
};

struct RenderTick {
    u64 now = 0;
    bool hosting = false;
    const SpeechSettings* settings = nullptr;
    const SpokenLine* lines = nullptr; // in board order
    usize line_count = 0;
    const LineTakenOff* taken_off = nullptr;
    usize taken_off_count = 0;
    u32 waiting = 0; // lines in the speakers' queues
};

inline constexpr u64 status_every_ms = 10000;

class Renderer {
  public:
    Renderer(SpeechScene& scene, SpeechMovie& movie, LogCap& log_lines, TextMetrics metrics)
        : scene_(scene), movie_(movie), log_lines_(log_lines), metrics_(metrics) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void tick(const RenderTick& tick);
    // Unload: the game's subtitles this renderer showed go, then the movie.
    void unload(const SpokenLine* lines, usize count);

    enum class MovieState : u8 { not_loaded, loading, ready, unusable };
    MovieState movie_state() const { return movie_state_; }
    bool subtitles_fallback() const { return fallback_; }
    // The frame built last tick.
    Str frame() const { return frame_.view(); }

  private:
    struct Layout {
        u64 ped = 0;
        i32 tag = 0;
        u64 start_ms = 0;
        u32 size_percent = 0;
        bool subtitle = false;
        bool used = false;
        LaidOut laid;
    };
    struct Skipped {
        u64 off_screen = 0, covered = 0, far = 0, fading = 0;
    };

    // Nothing of this mod on screen and no movie load under way: the movie not asked for yet
    // (it is asked for with the first line), or ready or given up with an empty screen.
    bool settled() const {
        if (movie_state_ == MovieState::not_loaded) return true;
        return sent_any_ && last_sent_.empty() &&
               (movie_state_ == MovieState::ready || movie_state_ == MovieState::unusable);
    }
    void take_off(const RenderTick& tick);
    void stop_hosting(const RenderTick& tick);
    void step_movie();
    void become_ready();
    void draw_lines(const RenderTick& tick);
    // The line's state this tick; adds its item to the frame when it shows.
    void draw_line(const RenderTick& tick, const SpokenLine& line, class LinePass& pass);
    void give_to_game(const SpokenLine& line);
    // `hint`: where the line's layout was last tick.
    const LaidOut& layout_of(const SpokenLine& line, u32 size_percent, bool subtitle, usize hint);
    void send_frame();
    void log_status(const RenderTick& tick);
    void append_logged_frame(String& out, Str frame) const;

    SpeechScene& scene_;
    SpeechMovie& movie_;
    LogCap& log_lines_;
    TextMetrics metrics_;

    MovieState movie_state_ = MovieState::not_loaded;
    bool set_up_ = false;
    bool fallback_ = false;
    bool hosting_ = false;
    bool frame_refused_logged_ = false;
    bool frame_failed_logged_ = false;
    bool sent_any_ = false;
    bool told_missing_ = false;
    String frame_;
    String last_sent_;
    u32 drawn_ = 0;
    i64 logged_count_ = 0; // the count of the last "drawing" line
    Skipped skipped_;
    u64 next_status_ms_ = 0;
    u64 last_tick_ms_ = 0;
    Hiding hiding_;
    Vec<Layout> layouts_;
    String scratch_;
    String label_scratch_;
};

} // namespace mirel::speech
