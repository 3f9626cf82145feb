/*
 * Feeds bus events into the board and, on each tick, hands the board's state to the renderer as
 * flat arrays. A tick applies the settings, advances the board, draws if there is a renderer, and
 * only then forgets the lines taken off. The arrays point at drawing states the board owns, so
 * they are refilled before each use.
 */
#include "speech/speech.h"

#include "log/log.h"
#include "speech/request.h"

namespace mirel::speech {

void Speech::take_event(Str sender, const Vec<bus::Value>& values, u64 now, bool hosts) {
    Result<Request> read = read_request(sender, values);
    if (!read) return;
    Request& request = read.value();
    switch (request.kind) {
    case RequestKind::Say: {
        // Copied out first, because the line is moved into the board before the outcome is logged.
        u64 ped = request.line.ped;
        i32 tag = request.line.tag;
        Board::Said said = board_.say(std::move(request.line), now);
        if (hosts && !said.ignored) log_outcome(sender, ped, tag, said.outcome);
        return;
    }
    case RequestKind::Clear:
        board_.clear(request.ped, request.tag, now);
        return;
    case RequestKind::ClearMod:
        board_.clear_mod(request.sender.view(), now);
        return;
    }
}

void Speech::log_outcome(Str sender, u64 ped, i32 tag, Outcome outcome) {
    // Taking from the cap comes first, so a line over it costs no formatting.
    if (!log_cap_.take()) return;
    String text;
    append_outcome(text, outcome);
    log::write("speech: line from {} on ped {:#x}/{}: {}", sender, ped, tag, text.view());
}

void Speech::tick(u64 now, bool hosts, Renderer* renderer) {
    board_.use_settings(settings_);
    board_.tick(now);
    if (renderer) draw(now, hosts, *renderer);
    // Must follow the drawing, which reads these lines' states through pointers; it runs without a
    // renderer too, so the list does not carry over to the next tick.
    board_.forget_taken_off();
}

void Speech::collect_lines() {
    lines_.clear();
    for (Speaker& speaker : board_.speakers()) {
        if (!speaker.speaking) continue;
        const Line& line = speaker.current.line;
        SpokenLine spoken;
        spoken.ped = speaker.ped;
        spoken.tag = speaker.tag;
        spoken.text = line.text;
        spoken.label = line.label;
        spoken.glyph = line.glyph;
        spoken.colour = line.colour;
        spoken.size = line.size;
        spoken.priority = line.priority;
        spoken.display = line.display;
        spoken.start_ms = speaker.current.start_ms;
        spoken.end_ms = speaker.current.end_ms;
        // Points into the speaker itself, hence the non-const loop; it holds only while the board
        // leaves its speakers in place.
        spoken.draw = &speaker.current.draw;
        lines_.push(spoken);
    }
}

// Every mod hands its board over: the host draws it, the others take down what they drew
// when they hosted.
void Speech::draw(u64 now, bool hosts, Renderer& renderer) {
    collect_lines();
    taken_off_.clear();
    for (const ShownLine& off : board_.taken_off())
        taken_off_.push(LineTakenOff{off.line.ped, &off.draw});
    RenderTick tick;
    tick.now = now;
    tick.hosting = hosts;
    tick.settings = &settings_;
    tick.lines = lines_.data();
    tick.line_count = lines_.size();
    tick.taken_off = taken_off_.data();
    tick.taken_off_count = taken_off_.size();
    tick.waiting = u32(board_.lines_waiting());
    renderer.tick(tick);
}

void Speech::unload(Renderer& renderer) {
    // Collected afresh, since events may have changed the board after the last tick filled the
    // array.
    collect_lines();
    renderer.unload(lines_.data(), lines_.size());
}

} // namespace mirel::speech
