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
    if (!log_cap_.take()) return;
    String text;
    append_outcome(text, outcome);
    log::write("speech: line from {} on ped {:#x}/{}: {}", sender, ped, tag, text.view());
}

void Speech::tick(u64 now, bool hosts) {
    board_.use_settings(settings_);
    board_.tick(now);
    draw(now, hosts);
    board_.forget_taken_off();
}

void Speech::draw(u64, bool) {
    // FIXME: the renderer draws the board here when it arrives (the host only; the others
    // just let the lines taken off go).
}

} // namespace mirel::speech
