/*
 * Decides which line each speaker says, which lines wait and which are refused, on a millisecond
 * clock passed in by the caller. A speaker is a ped and tag pair with one current line, a queue
 * and the hashes of texts it started lately. `say` starts, queues or drops a line at once; `tick`
 * ends lines whose time is up, starts waiting ones and forgets speakers with nothing left to
 * remember. Lines that stop being said are collected in `taken_off_`, and the ambient start time
 * is shared by all speakers.
 */
#include "speech/board.h"

#include "sys/utf8.h"

namespace mirel::speech {
namespace {

constexpr u32 fnv_offset_basis = 0x811c9dc5u;
constexpr u32 fnv_prime = 16777619u;

constexpr double auto_base_secs = 1.5;
constexpr double auto_secs_per_character = 0.055;
constexpr double auto_min_secs = 2.0;
constexpr double auto_max_secs = 9.0;
constexpr double shortest_secs = 0.5;
constexpr double longest_secs = 30.0;

// Characters, not bytes: every byte that does not continue a UTF-8 sequence starts one.
usize characters(Str text) {
    usize count = 0;
    for (usize i = 0; i < text.size(); ++i)
        if ((text.byte(i) & 0xC0) != 0x80) ++count;
    return count;
}

// A difference that would be negative counts as 0.
u64 since(u64 now, u64 then) {
    return now > then ? now - then : 0;
}

bool same_text(const Line& a, u32 hash, Str text) {
    // The text is compared as well because two different texts can share a hash.
    return a.hash == hash && a.text == text;
}

bool idle(const Speaker& s) {
    return !s.speaking && s.queue.empty();
}

} // namespace

// Copies the whole first character, which may be several bytes; empty or undecodable text gives a
// default Glyph.
Glyph Glyph::first_of(Str text) {
    Glyph g;
    Optional<utf8::Decoded> c = text.empty() ? Optional<utf8::Decoded>() : utf8::decode(text, 0);
    if (!c) return g;
    g.length = u8(c.value().length);
    for (usize i = 0; i < g.length; ++i) g.bytes[i] = text[i];
    return g;
}

Str drop_reason_text(DropReason reason) {
    switch (reason) {
    case DropReason::None:
        return "";
    case DropReason::AmbientOff:
        return "ambient lines are off";
    case DropReason::AmbientJustStarted:
        return "another ambient line just started";
    case DropReason::TooManySpeakers:
        return "too many speakers";
    case DropReason::JustSaidThat:
        return "the ped just said that";
    case DropReason::TalkedLately:
        return "the ped talked lately";
    case DropReason::QueueFull:
        return "the ped's queue is full";
    }
    return "";
}

void append_outcome(String& out, Outcome outcome) {
    switch (outcome.kind) {
    case OutcomeKind::Started:
        out.append("Started");
        return;
    case OutcomeKind::Queued:
        out.append("Queued");
        return;
    case OutcomeKind::Interrupted:
        out.append("Interrupted");
        return;
    case OutcomeKind::Dropped:
        out.append("Dropped(\"");
        out.append(drop_reason_text(outcome.reason));
        out.append("\")");
        return;
    }
}

u32 text_hash(Str text) {
    u32 hash = fnv_offset_basis;
    for (usize i = 0; i < text.size(); ++i) {
        hash ^= text.byte(i);
        hash *= fnv_prime;
    }
    return hash;
}

// A positive `line_secs` replaces the automatic length, which is held between 2 and 9 seconds;
// `min_secs` may then raise either, and 0.5 to 30 seconds bounds the result. So 30 characters give
// 3150 ms, 4 give 2000 and 200 give 9000, while a line asking for 45 seconds gets 30000.
u64 line_duration_ms(Str text, double line_secs, float min_secs) {
    double automatic = auto_base_secs + auto_secs_per_character * double(characters(text));
    if (automatic < auto_min_secs) automatic = auto_min_secs;
    double d = line_secs > 0 ? line_secs : (automatic < auto_max_secs ? automatic : auto_max_secs);
    if (d < double(min_secs)) d = double(min_secs);
    if (!(d >= shortest_secs)) d = shortest_secs; // NaN too
    if (d > longest_secs) d = longest_secs;
    // To the nearest millisecond: 1.5 + 0.055 × 30 is 3.1499999... in binary.
    return u64(d * 1000.0 + 0.5);
}

Speaker* Board::find(u64 ped, i32 tag) {
    for (Speaker& s : speakers_)
        if (s.ped == ped && s.tag == tag) return &s;
    return nullptr;
}

// At the limit the first idle speaker gives up its place, along with its recent texts and time
// windows even if they still run. Null when every speaker is talking or has lines waiting.
Speaker* Board::add_speaker(u64 ped, i32 tag) {
    if (speakers_.size() >= speaker_limit) {
        usize free = speakers_.size();
        for (usize i = 0; i < speakers_.size() && free == speakers_.size(); ++i)
            if (idle(speakers_[i])) free = i;
        if (free == speakers_.size()) return nullptr;
        speakers_.erase(free);
    }
    Speaker& fresh = speakers_.emplace();
    fresh.ped = ped;
    fresh.tag = tag;
    return &fresh;
}

void Board::take_off(Speaker& speaker) {
    if (!speaker.speaking) return;
    speaker.speaking = false;
    taken_off_.push(std::move(speaker.current));
}

// The repeat window counts from here, not from when the line was queued, and relies on the hash
// `say` stored. Text and priority are read before the line is moved away.
void Board::start(Speaker& speaker, Line&& line, u64 now) {
    speaker.recent.push(RecentText{line.hash, now + repeat_window_ms});
    take_off(speaker);
    u64 duration = line_duration_ms(line.text.view(), line.secs, min_secs_);
    if (line.priority == 0) {
        ambient_started_ = true;
        ambient_start_ms_ = now;
    }
    ShownLine& shown = speaker.current;
    shown.line = std::move(line);
    shown.start_ms = now;
    shown.end_ms = now + duration;
    shown.draw = LineDraw{};
    speaker.speaking = true;
}

// Keeps the queue highest priority first, with equals in order of arrival: a 2 joining 3, 2, 1
// lands before the 1. The last entry is therefore the lowest, and a full queue gives it up only
// for a strictly higher priority.
Outcome Board::queue(Speaker& speaker, Line&& line) {
    Vec<Line>& waiting = speaker.queue;
    if (waiting.size() >= queue_limit) {
        if (waiting.back().priority >= line.priority)
            return {OutcomeKind::Dropped, DropReason::QueueFull};
        waiting.pop();
    }
    usize at = 0;
    while (at < waiting.size() && waiting[at].priority >= line.priority) ++at;
    waiting.insert(at, std::move(line));
    return {OutcomeKind::Queued};
}

Board::Said Board::say(Line&& line, u64 now) {
    if (!enabled_) return {true, {OutcomeKind::Dropped}};
    if (line.priority == 0) {
        // Both ambient refusals come before the speaker lookup, so a refused line neither adds a
        // speaker nor pushes out an idle one.
        if (!ambient_) return {false, {OutcomeKind::Dropped, DropReason::AmbientOff}};
        if (ambient_started_ && since(now, ambient_start_ms_) < ambient_gap_ms)
            return {false, {OutcomeKind::Dropped, DropReason::AmbientJustStarted}};
    }
    Speaker* found = find(line.ped, line.tag);
    if (!found) found = add_speaker(line.ped, line.tag);
    if (!found) return {false, {OutcomeKind::Dropped, DropReason::TooManySpeakers}};
    Speaker& s = *found;

    s.recent.erase_if([now](const RecentText& r) { return r.expiry_ms <= now; });
    line.hash = text_hash(line.text.view());
    bool repeated = false;
    // Recent texts are kept as hashes alone, so here an equal hash is enough to count as a repeat.
    for (const RecentText& r : s.recent) repeated = repeated || r.hash == line.hash;
    repeated = repeated || (s.speaking && same_text(s.current.line, line.hash, line.text.view()));
    for (const Line& waiting : s.queue)
        repeated = repeated || same_text(waiting, line.hash, line.text.view());
    if (repeated) return {false, {OutcomeKind::Dropped, DropReason::JustSaidThat}};

    if (line.priority > 0) {
        // Only a strictly higher priority interrupts, and it skips the gap between lines; the line
        // cut off is not queued again.
        if (s.speaking && s.current.line.priority < line.priority) {
            start(s, std::move(line), now);
            return {false, {OutcomeKind::Interrupted}};
        }
        // A silent speaker with lines waiting still queues the new one, so it cannot overtake
        // them.
        if (s.speaking || !s.queue.empty() || now < s.next_start_ms)
            return {false, queue(s, std::move(line))};
        start(s, std::move(line), now);
        return {false, {OutcomeKind::Started}};
    }
    if (s.speaking || !s.queue.empty() || now < s.talked_until_ms)
        return {false, {OutcomeKind::Dropped, DropReason::TalkedLately}};
    // `clear_mod` sets the gap without a talked window, so an ambient line can get this far and
    // still have to wait.
    if (now < s.next_start_ms) return {false, queue(s, std::move(line))};
    start(s, std::move(line), now);
    return {false, {OutcomeKind::Started}};
}

void Board::clear(u64 ped, i32 tag, u64 now) {
    if (!enabled_) return;
    Speaker* s = find(ped, tag);
    if (!s) return;
    s->queue.clear();
    if (!s->speaking) return;
    u64 line_start = s->current.start_ms;
    take_off(*s);
    s->next_start_ms = now + gap_between_lines_ms;
    u64 before_now = now ? now - 1 : 0;
    // The window counts from the millisecond before `now`, but never from before the line began: a
    // line started and cleared at 5000 counts from 5000, not 4999.
    s->talked_until_ms = (before_now > line_start ? before_now : line_start) + cleared_talk_ms;
}

// Other senders' lines stay queued, and `tick` starts the next one after the gap.
void Board::clear_mod(Str sender, u64 now) {
    if (!enabled_) return;
    for (Speaker& s : speakers_) {
        s.queue.erase_if([sender](const Line& l) { return l.sender == sender; });
        if (s.speaking && s.current.line.sender == sender) {
            take_off(s);
            s.next_start_ms = now + gap_between_lines_ms;
        }
    }
}

void Board::tick(u64 now) {
    // Most mods never hear a line said: their step is this test.
    if (speakers_.empty()) return;
    for (Speaker& s : speakers_) {
        if (s.speaking && now >= s.current.end_ms) {
            // Both windows count from the planned end, so a late tick does not stretch them: a
            // line ending at 4000 but noticed at 4016 still counts from 4000.
            u64 end = s.current.end_ms;
            take_off(s);
            s.next_start_ms = end + gap_between_lines_ms;
            s.talked_until_ms = end + talked_window_ms;
        }
        if (!s.speaking && !s.queue.empty() && now >= s.next_start_ms) {
            Line first = std::move(s.queue[0]);
            s.queue.erase(0);
            start(s, std::move(first), now);
        }
    }
    // Idle speakers go once their talked window and every recent text have run out.
    speakers_.erase_if([now](const Speaker& s) {
        if (!idle(s) || s.talked_until_ms > now) return false;
        for (const RecentText& r : s.recent)
            if (r.expiry_ms > now) return false;
        return true;
    });
}

usize Board::lines_being_said() const {
    usize n = 0;
    for (const Speaker& s : speakers_) n += s.speaking ? 1 : 0;
    return n;
}

usize Board::lines_waiting() const {
    usize n = 0;
    for (const Speaker& s : speakers_) n += s.queue.size();
    return n;
}

} // namespace mirel::speech
