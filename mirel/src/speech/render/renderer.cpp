/*
 * Turns each tick's spoken lines into one frame text for the speech movie. A tick removes the game
 * subtitles of lines taken off, brings the movie up once there is work, checks whether the screen
 * is hidden, appends an item for each line drawn and sends the frame if it differs from the last
 * one. What must last between ticks for a line (mode, sight, opacity, subtitle id) lives in its
 * LineDraw, reached through the line; layouts are cached here. Once the movie proves unusable,
 * lines go to the game's own subtitles instead.
 */
#include "speech/render/renderer.h"

#include "log/log.h"
#include "speech/render/draw_mode.h"
#include "speech/render/frame_text.h"
#include "speech/render/opacity.h"
#include "speech/render/sight.h"
#include "speech/render/subtitle_stack.h"
#include "speech/render/text_size.h"
#include "sys/escape.h"
#include "sys/format.h"

namespace mirel::speech {
namespace {

constexpr Str loaded_line = "speech: movie loaded (this mod draws every mod's speech lines)";
constexpr Str ready_line = "speech: movie ready (set up: {}, empty frame: {})";
constexpr Str cannot_show_line =
    "speech: movie can't be shown ({}); lines go to the game's subtitles";
constexpr Str no_movie_line = "speech: no movie ({}); lines go to the game's subtitles";
constexpr Str frame_refused_line = "speech: the movie didn't take the frame: {} ({}); frame {}";
constexpr Str frame_failed_line = "speech: the movie failed on the frame: {}; frame {}";
constexpr Str drawing_line = "speech: drawing {} line(s)";
constexpr Str status_line = "speech: {} line(s) being said, {} waiting, {} drawn (bubble steps "
                            "skipped: {} off screen, {} covered, {} far, {} fading); frame: {}";
constexpr Str out_of_sight_line = "speech: ped {:#x} out of sight (covered)";
constexpr Str back_in_sight_line = "speech: ped {:#x} back in sight";
constexpr Str shown_as_line = "speech: ped {:#x} line shown as {} ({:.1} m, on screen {}, line "
                              "of sight {})";
constexpr Str reason_line = "speech: {}";
constexpr Str missing_line =
    "speech: this game build doesn't offer {}; lines that need it aren't drawn";

constexpr Str error_function = "root.speech_error";
constexpr Str stage_function = "root.speech_stage";

// A frame in a log line stays one line and of a readable length.
constexpr usize logged_frame_most = 2000;

// The anchor sits this far above the head, or above the ped's position plus `no_head_m`.
constexpr float above_head_m = 0.32f;
constexpr float no_head_m = 0.7f;

// The movie store's failures name themselves ("the game's UI isn't up yet"); others give their
// kind's text.
String failure_text(const Error& error) {
    return error.what().empty() ? error.text() : String(error.what());
}

void append_result(String& out, const Result<i64>& result) {
    if (result)
        format_into(out, "Ok({})", result.value());
    else
        format_into(out, "Err({})", result.error().text());
}

void append_result(String& out, const Result<String>& result) {
    if (result)
        format_into(out, "Ok({})", result.value());
    else
        format_into(out, "Err({})", result.error().text());
}

} // namespace

// What one tick's lines share: the screen, the camera, the probes left, the subtitles placed.
class LinePass {
  public:
    // The camera result is held by reference and must outlive the pass. When it failed, the
    // projector gets a default camera that draw_line() doesn't use, because it projects only after
    // checking `camera`.
    LinePass(const Screen& screen, Result<Camera>& camera)
        : screen(screen), camera(camera), projector(camera ? camera.value() : Camera{}, screen),
          subtitles(screen) {}
    Screen screen;
    Result<Camera>& camera;
    Projector projector;
    usize index = 0; // of the line in board order
    u32 probes_left = probes_per_tick;
    SubtitleStack subtitles;
    u64 elapsed_ms = 0;
};

// Lines taken off are handled before the hosting check, so their game subtitles go even on a tick
// when another mod draws. Each way out stores `last_tick_ms_`, which keeps idle time out of the
// next tick's opacity step.
void Renderer::tick(const RenderTick& tick) {
    take_off(tick);
    if (!tick.hosting) {
        if (hosting_) stop_hosting(tick);
        last_tick_ms_ = tick.now;
        return;
    }
    if (!hosting_) {
        hosting_ = true;
        // The first status line comes a full interval after hosting starts.
        next_status_ms_ = tick.now + status_every_ms;
    }
    // Nothing to say and nothing on screen: an idle host's tick ends here. The movie is asked
    // for with the first line, so that a game nobody talks in gets none.
    if (tick.line_count == 0 && tick.taken_off_count == 0 && settled()) {
        last_tick_ms_ = tick.now;
        return;
    }
    step_movie();

    bool changed = false;
    HideReason reason = hiding_.update(tick.now, scene_.screen_state(tick.now), changed);
    if (changed && log_lines_.take()) log::write(reason_line, hide_text(reason));
    frame_.clear();
    drawn_ = 0;
    // A hidden screen leaves the frame empty, and it is still sent so that the movie drops what it
    // shows. The lines' sight and opacity stand still meanwhile.
    if (reason == HideReason::none) draw_lines(tick);
    send_frame();
    log_status(tick);
    last_tick_ms_ = tick.now;
}

void Renderer::take_off(const RenderTick& tick) {
    for (usize i = 0; i < tick.taken_off_count; ++i) {
        const LineTakenOff& off = tick.taken_off[i];
        // Only a line handed to the game holds a subtitle id that means anything.
        if (off.draw->in_game_subtitles) scene_.remove_subtitle(off.draw->game_subtitle_id);
    }
}

// Another mod draws from now on: nothing of this one stays on screen.
void Renderer::stop_hosting(const RenderTick& tick) {
    hosting_ = false;
    for (usize i = 0; i < tick.line_count; ++i) {
        LineDraw& draw = *tick.lines[i].draw;
        if (draw.in_game_subtitles) scene_.remove_subtitle(draw.game_subtitle_id);
        // With the flag cleared, take_off() and unload() won't remove the same id again, and
        // give_to_game() can show the line anew if hosting returns.
        draw.in_game_subtitles = false;
    }
    frame_.clear();
    send_frame();
}

// Moves the movie from not_loaded through loading to ready or unusable. In the last two states
// neither branch runs, so a movie that failed is not asked for again until unload() resets the
// state.
void Renderer::step_movie() {
    if (movie_state_ == MovieState::not_loaded) {
        // Said with the first line to draw, once a run: what of the game is missing for it.
        if (!told_missing_) {
            told_missing_ = true;
            String missing = scene_.missing();
            if (!missing.empty()) log::write(missing_line, missing);
        }
        MovieLoadAnswer answer = movie_.load();
        switch (answer.outcome) {
        case MovieLoadOutcome::loaded:
            log::write(loaded_line);
            movie_state_ = MovieState::loading;
            break;
        case MovieLoadOutcome::no_movie:
        case MovieLoadOutcome::cannot_show: {
            String error = failure_text(answer.error);
            log::write(answer.outcome == MovieLoadOutcome::no_movie ? no_movie_line
                                                                    : cannot_show_line,
                       error);
            movie_state_ = MovieState::unusable;
            fallback_ = true;
            return;
        }
        }
    }
    // Tested separately rather than as an else, so a movie just loaded is polled in the same tick.
    if (movie_state_ == MovieState::loading) {
        Result<bool> ready = movie_.poll_ready();
        if (!ready) {
            log::write(cannot_show_line, failure_text(ready.error()));
            movie_state_ = MovieState::unusable;
            // From here draw_line() sends lines to the game's subtitles; nothing in these methods
            // sets the flag back.
            fallback_ = true;
            return;
        }
        if (ready.value()) become_ready();
    }
}

void Renderer::become_ready() {
    movie_state_ = MovieState::ready;
    // The set-up calls and their log line happen once for this renderer, even if the movie becomes
    // ready again after an unload.
    if (set_up_) return;
    set_up_ = true;
    Result<String> stage = movie_.call_text(stage_function);
    Result<i64> empty = movie_.call_frame(Str());
    String line;
    String stage_text, frame_text;
    append_result(stage_text, stage);
    append_result(frame_text, empty);
    log::write(ready_line, stage_text, frame_text);
    // An accepted empty frame counts as the last one sent, so send_frame() stays quiet until there
    // is something to draw. If it was refused, the next frame goes out even when empty.
    if (empty && empty.value() >= 0) {
        last_sent_.clear();
        sent_any_ = true;
    }
}

void Renderer::draw_lines(const RenderTick& tick) {
    float width = 0, height = 0;
    scene_.ui_size(width, height);
    Result<Camera> camera = scene_.camera();
    LinePass pass(screen_of(width, height), camera);
    // On the first tick, or if the clock stands still or runs back, no time has passed and
    // approach() leaves the opacities where they are.
    pass.elapsed_ms = last_tick_ms_ && tick.now > last_tick_ms_ ? tick.now - last_tick_ms_ : 0;
    // Layouts are unmarked, marked again by layout_of() as lines use them, and dropped below if
    // still unmarked. A bubble too faint to draw therefore loses its layout and is laid out again
    // when it returns.
    for (Layout& layout : layouts_) layout.used = false;
    for (usize i = 0; i < tick.line_count; ++i) {
        pass.index = i;
        draw_line(tick, tick.lines[i], pass);
    }
    // Walking from the end means an erase moves only entries already checked.
    for (usize i = layouts_.size(); i > 0; --i)
        if (!layouts_[i - 1].used) layouts_.erase(i - 1);
}

// Works in a fixed order: place the ped, probe its sight, settle the draw mode, then either hand
// the line to the game or build a frame item. The mode rests on the sight found just before it, so
// the probe has to come first.
void Renderer::draw_line(const RenderTick& tick, const SpokenLine& line, LinePass& pass) {
    const SpeechSettings& settings = *tick.settings;
    LineDraw& draw = *line.draw;
    Projected at;
    Vec3 anchor;
    bool placed = false;
    Result<PedPlace> ped = scene_.find_ped(line.ped);
    // Without a ped or a camera, `at` stays off screen and `near` false: a bubble fades out, while
    // a subtitle is still drawn because it needs no place in the world.
    if (ped && pass.camera) {
        Result<Vec3> head = scene_.head_position(ped.value());
        if (head) {
            anchor = head.value();
        } else {
            anchor = ped.value().position;
            // Together with the step below, a ped without a head position gets its anchor 0.7 +
            // 0.32 = 1.02 above its own position.
            anchor.z += no_head_m;
        }
        anchor.z += above_head_m;
        at = pass.projector.project(anchor);
        placed = true;
    }
    bool near = placed && at.distance <= settings.distance;

    // Probes are shared by the tick's lines in board order, so none is spent on a line whose
    // anchor is off screen or too far away.
    if (placed && at.on_screen && near && pass.probes_left > 0 && probe_due(draw, tick.now)) {
        --pass.probes_left;
        Vec3 target = anchor;
        target.z += probe_above_anchor_m;
        Result<ProbeHit> hit = scene_.probe(pass.camera.value().position, target);
        if (hit) {
            SightTarget aim{target, ped.value().handle, ped.value().vehicle};
            SightChange change = record_probe(draw, probe_sees(hit.value(), aim), tick.now);
            if (change != SightChange::none && log_lines_.take())
                log::write(change == SightChange::out_of_sight ? out_of_sight_line
                                                               : back_in_sight_line,
                           line.ped);
        } else {
            // A probe the game would not run says nothing of the ped; it still waits its turn.
            draw.probed = true;
            draw.last_probe_ms = tick.now;
        }
    }
    // The sight is kept in the LineDraw, so the last probe's verdict holds until the next one; any
    // state but Covered counts as visible.
    bool covered = draw.sight == Sight::Covered;

    // Decided once per line and then kept: a line that began as a bubble doesn't turn into a
    // subtitle when its ped walks out of view.
    if (draw.mode == DrawMode::Undecided) {
        bool visible = at.on_screen && near && !covered;
        draw.mode = decide_mode(settings.mode, line.display, line.priority, visible);
        if (log_lines_.take())
            log::write(shown_as_line, line.ped, mode_name(draw.mode), at.distance, at.on_screen,
                       sight_name(draw.sight));
    }
    if (draw.mode == DrawMode::Hidden) return;
    // Comes after the mode is settled, so lines decided as Hidden are not handed to the game
    // either.
    if (fallback_) {
        give_to_game(line);
        return;
    }

    float fade = time_opacity(tick.now, line.start_ms, line.end_ms);
    DrawItem item;
    item.colour = line.colour;
    if (draw.mode == DrawMode::Bubble) {
        float target = distance_opacity(at.distance, settings.distance, covered, at.on_screen);
        // The smoothed value follows distance and cover and is stored even when nothing is drawn;
        // the time fade is multiplied in afterwards and not stored. A stored 0.5 with a fade of
        // 0.5 draws at 0.25.
        draw.opacity = approach(draw.opacity, target, pass.elapsed_ms);
        item.opacity = draw.opacity * fade;
        // Leaving before the layout spares wrapping text nobody would see. Each skip is counted
        // once, under the first reason that applies, so a covered bubble off screen counts as off
        // screen.
        if (item.opacity < least_drawn_opacity) {
            if (!at.on_screen)
                ++skipped_.off_screen;
            else if (covered)
                ++skipped_.covered;
            else if (!near)
                ++skipped_.far;
            else
                ++skipped_.fading;
            return;
        }
        item.kind = ItemKind::Bubble;
        item.size_percent = text_size_percent(pass.screen.scale, line.size, settings.size,
                                              distance_band(at.distance));
        item.x = at.x;
        item.y = at.y;
    } else {
        // Lines come in board order, so when the stack is full it is the later ones that are left
        // out.
        if (pass.subtitles.full()) return;
        item.kind = ItemKind::Subtitle;
        item.opacity = fade;
        item.size_percent = text_size_percent(pass.screen.scale, line.size, settings.size);
    }
    // The reference points into `layouts_`, which another layout_of() call may grow; the item is
    // written to the frame before the next line makes that call.
    const LaidOut& laid =
        layout_of(line, item.size_percent, item.kind == ItemKind::Subtitle, pass.index);
    if (item.kind == ItemKind::Subtitle) {
        // The stack needs the finished height, so a subtitle gets its position only after the
        // layout.
        Projected slot = pass.subtitles.place(laid.height);
        item.x = slot.x;
        item.y = slot.y;
    }
    item.width = laid.width;
    item.height = laid.height;
    item.lines = laid.lines;
    item.text = laid.text;
    item.label = laid.label;
    append_frame_item(frame_, item);
    ++drawn_;
}

// Shows the line as "label: text", without the glyph, and keeps the id so that it can be removed
// later. Later ticks return at once while the line is on the game's display.
void Renderer::give_to_game(const SpokenLine& line) {
    LineDraw& draw = *line.draw;
    if (draw.in_game_subtitles) return;
    scratch_.clear();
    label_scratch_.clear();
    append_even_spaced(label_scratch_, line.label);
    if (!label_scratch_.empty()) {
        scratch_.append(label_scratch_);
        scratch_.append(": ");
    }
    append_even_spaced(scratch_, line.text);
    Result<u32> id = scene_.show_subtitle(scratch_);
    // Given once: a display that refused is not asked again for this line.
    draw.in_game_subtitles = bool(id);
    draw.game_subtitle_id = id ? id.value() : 0;
    // Hidden makes draw_line() stop before it gets here again.
    if (!id) draw.mode = DrawMode::Hidden;
}

// Finds the line's cached layout or makes one. The text size is part of the key, so a ped that
// crosses into another distance band gets a new layout, and draw_lines() drops the old one at the
// end of the tick.
const LaidOut& Renderer::layout_of(const SpokenLine& line, u32 size_percent, bool subtitle,
                                   usize hint) {
    auto same = [&](const Layout& layout) {
        return layout.ped == line.ped && layout.tag == line.tag &&
               layout.start_ms == line.start_ms && layout.size_percent == size_percent &&
               layout.subtitle == subtitle;
    };
    // Lines keep their board order from tick to tick: the hint is nearly always the one.
    if (hint < layouts_.size() && same(layouts_[hint])) {
        layouts_[hint].used = true;
        return layouts_[hint].laid;
    }
    for (Layout& layout : layouts_)
        if (same(layout)) {
            layout.used = true;
            return layout.laid;
        }
    layouts_.push(Layout{line.ped, line.tag, line.start_ms, size_percent, subtitle, true, {}});
    Layout& layout = layouts_.back();
    // The scratch strings are shared with give_to_game() and keep their last content, so they are
    // cleared before each use.
    scratch_.clear();
    label_scratch_.clear();
    append_even_spaced(scratch_, line.text);
    append_label_line(label_scratch_, line.glyph, line.label);
    lay_out(layout.laid, scratch_, label_scratch_, size_percent,
            subtitle ? subtitle_box : bubble_box, metrics_);
    return layout.laid;
}

// Sends the frame only when it changed. `last_sent_` is updated at the end, so each early return
// without an update means the same frame is tried again next tick.
void Renderer::send_frame() {
    if (sent_any_ && frame_.view() == last_sent_.view()) return;
    // With no movie to call, the frame is only remembered as if it had been sent.
    if (movie_state_ == MovieState::unusable) {
        last_sent_.clear();
        last_sent_.append(frame_);
        sent_any_ = true;
        return;
    }
    if (movie_state_ != MovieState::ready) return;
    Result<i64> answer = movie_.call_frame(frame_);
    if (!answer) {
        if (answer.error().kind() == ErrorKind::NotReady) return; // again next tick
        // A refusal is logged once, then runs on to the end, so this same frame is not sent a
        // second time.
        if (!frame_refused_logged_) {
            frame_refused_logged_ = true;
            Result<String> why = movie_.call_text(error_function);
            String logged;
            append_logged_frame(logged, frame_);
            log::write(frame_refused_line, answer.error().text(), why ? why.value().view() : Str(),
                       logged);
        }
    } else if (answer.value() < 0) {
        if (!frame_failed_logged_) {
            frame_failed_logged_ = true;
            Result<String> why = movie_.call_text(error_function);
            String logged;
            append_logged_frame(logged, frame_);
            log::write(frame_failed_line, why ? why.value().view() : Str(), logged);
        }
        // Leaves `last_sent_` alone, unlike a refusal: the frame is sent again next tick, without
        // another log line.
        return;
    } else if (answer.value() > 0 && answer.value() != logged_count_) {
        // Said when the count changes, not with every frame of a fade: the cap is shared
        // with the board's outcome lines.
        if (log_lines_.take()) log::write(drawing_line, answer.value());
        // Stored even when the log cap held the line back, so an unchanged count doesn't ask
        // again.
        logged_count_ = answer.value();
    } else if (answer.value() == 0) {
        // Forgetting the count lets the next lines be logged again: counts of 2, 0 and 2 give two
        // log lines.
        logged_count_ = 0;
    }
    last_sent_.clear();
    last_sent_.append(frame_);
    sent_any_ = true;
}

void Renderer::log_status(const RenderTick& tick) {
    if (tick.now < next_status_ms_) return;
    // Moved on before the checks below, so a status skipped as idle or over the cap waits a whole
    // interval.
    next_status_ms_ = tick.now + status_every_ms;
    // An idle board says nothing: the shared cap is kept for lines worth reading.
    if (tick.line_count == 0 && tick.waiting == 0 && drawn_ == 0) return;
    if (!log_lines_.take()) return;
    String logged;
    append_logged_frame(logged, frame_);
    log::write(status_line, tick.line_count, tick.waiting, drawn_, skipped_.off_screen,
               skipped_.covered, skipped_.far, skipped_.fading, logged);
}

void Renderer::append_logged_frame(String& out, Str frame) const {
    if (frame.size() <= logged_frame_most) {
        append_escaped(out, frame);
        return;
    }
    // Steps back over UTF-8 continuation bytes so that no character is split: if byte 2000
    // continues a character begun at 1999, the cut falls at 1999. The limit applies before
    // escaping, so the logged text can be longer.
    usize cut = logged_frame_most;
    while (cut > 0 && (frame.byte(cut) & 0xC0) == 0x80) --cut;
    append_escaped(out, frame.first(cut));
    out.append(ellipsis);
}

// The caller passes the lines that still exist, since only their LineDraw knows which game
// subtitles are left to remove.
void Renderer::unload(const SpokenLine* lines, usize count) {
    for (usize i = 0; i < count; ++i) {
        LineDraw& draw = *lines[i].draw;
        if (draw.in_game_subtitles) scene_.remove_subtitle(draw.game_subtitle_id);
        draw.in_game_subtitles = false;
    }
    // In the other two states there is no loaded movie to remove.
    if (movie_state_ == MovieState::loading || movie_state_ == MovieState::ready) movie_.remove();
    movie_state_ = MovieState::not_loaded;
}

} // namespace mirel::speech
