// The runtime's speech lines: the board every mod keeps from the "mirel.speech" events it
// reads, the outcome lines the host writes, and the speech step of the tick, which hands the
// board to the drawing.
#pragma once

#include "mirel/bus_value.h"
#include "settings/runtime_settings.h"
#include "speech/board.h"
#include "speech/log_cap.h"
#include "speech/render/renderer.h"

namespace mirel::speech {

class Speech {
  public:
    explicit Speech(const SpeechSettings& settings) : settings_(settings), board_(settings) {}

    // The event step: one "mirel.speech" event from the mod named `sender`, before the mod's
    // own handlers get it. One that does not fit is ignored. With `hosts`, a say's outcome is
    // logged (within the shared cap).
    void take_event(Str sender, const Vec<bus::Value>& values, u64 now, bool hosts);

    // The speech step, after the hosts' election: lines end and start, idle speakers go, and
    // the board goes to the drawing with the lines taken off since the last step.
    // `renderer`: the drawing, handed the board when this mod hosts (none in tests of the
    // board alone).
    void tick(u64 now, bool hosts, Renderer* renderer = nullptr);
    // Unload: the drawing takes off what it showed.
    void unload(Renderer& renderer);

    const SpeechSettings& settings() const { return settings_; }
    Board& board() { return board_; }
    const Board& board() const { return board_; }
    // Speech log lines of this run, shared with the drawing.
    LogCap& log_cap() { return log_cap_; }

  private:
    void log_outcome(Str sender, u64 ped, i32 tag, Outcome outcome);
    // The drawing's place in the step: the board, the lines it took off this step (in
    // `board_.taken_off()`) and whether this mod hosts.
    void draw(u64 now, bool hosts, Renderer& renderer);
    // The current lines as the renderer reads them, in board order.
    void collect_lines();

    SpeechSettings settings_;
    Board board_;
    LogCap log_cap_;
    // Kept between ticks, so that a tick allocates nothing.
    Vec<SpokenLine> lines_;
    Vec<LineTakenOff> taken_off_;
};

} // namespace mirel::speech
