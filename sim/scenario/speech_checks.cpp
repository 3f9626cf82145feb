#include "scenario/speech_checks.h"

#include "game/model.h"
#include "game/speech_frame.h"

namespace sim::scenario {
namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// The text with its line breaks (and any other control character) read as spaces.
std::string flat(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return out;
}

bool matches(const game::SpeechItem& item, const std::string& text) {
    return flat(item.text).find(text) != std::string::npos ||
           flat(item.label).find(text) != std::string::npos;
}

const char* kind_word(char kind, bool many) {
    if (kind == 'b') return many ? "bubbles" : "bubble";
    if (kind == 's') return many ? "subtitles" : "subtitle";
    return many ? "lines" : "line";
}

struct LastFrame {
    std::vector<game::SpeechItem> items;
    std::string problem; // no frame yet, or a malformed one
    bool sent = false;
};

LastFrame last_frame(const game::GameModel& model) {
    LastFrame out;
    auto text = model.movie_store.latest_speech_frame();
    if (!text) {
        out.problem = "the speech movie took no frame";
        return out;
    }
    out.sent = true;
    auto parsed = game::parse_speech_frame(*text);
    if (auto* problem = std::get_if<std::string>(&parsed))
        out.problem = "the last speech frame is malformed: " + *problem;
    else
        out.items = std::get<std::vector<game::SpeechItem>>(std::move(parsed));
    return out;
}

std::string listing(const std::vector<game::SpeechItem>& items) {
    if (items.empty()) return "nothing is drawn";
    std::string out = "drawn: ";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "; " : "") + game::describe(items[i]);
    return out;
}

} // namespace

std::string speech_text(const game::GameModel& model) {
    LastFrame frame = last_frame(model);
    std::string out =
        "  speech frames taken: " + std::to_string(model.movie_store.speech_frames_taken()) + "\n";
    if (!frame.problem.empty()) return out + "  (" + frame.problem + ")\n";
    if (frame.items.empty()) return out + "  speech: nothing drawn\n";
    for (const game::SpeechItem& item : frame.items) out += "    " + game::describe(item) + "\n";
    return out;
}

std::string subtitles_text(const game::GameModel& model) {
    const game::SubtitleDisplay& d = model.world.speech.subtitles;
    std::string out = "  game subtitles: " + std::to_string(d.showing.size()) + " showing, " +
                      std::to_string(d.shown_count()) + " shown, " +
                      std::to_string(d.removed_count()) + " removed\n";
    for (const auto& s : d.showing)
        out += "    " + std::to_string(s.id) + ": " + quoted(s.text) + " for " +
               std::to_string(s.duration_ms) + " ms\n";
    return out;
}

Problem check_speech(const game::GameModel& model, const ExpectSpeech& e) {
    using W = ExpectSpeech::What;
    if (e.what == W::frames) {
        int taken = model.movie_store.speech_frames_taken();
        if (taken == e.count) return std::nullopt;
        return "the speech movie took " + std::to_string(taken) + " frame(s), not " +
               std::to_string(e.count);
    }
    if (e.what == W::subtitle || e.what == W::no_subtitles) {
        const auto& showing = model.world.speech.subtitles.showing;
        if (e.what == W::no_subtitles) {
            if (showing.empty()) return std::nullopt;
            return "the game's subtitle display shows " + quoted(showing.front().text);
        }
        std::string held;
        for (const auto& s : showing) {
            if (s.text == e.text) return std::nullopt;
            held += (held.empty() ? "" : ", ") + quoted(s.text);
        }
        return "the game's subtitle display shows " +
               (held.empty() ? std::string("nothing") : held);
    }
    LastFrame frame = last_frame(model);
    // No frame at all draws nothing; a malformed one is a fault whatever was expected.
    if (!frame.problem.empty() && (frame.sent || e.what != W::none)) return frame.problem;
    auto of_kind = [&](const game::SpeechItem& item) { return e.kind == 0 || item.kind == e.kind; };
    switch (e.what) {
    case W::none:
        if (frame.items.empty()) return std::nullopt;
        return listing(frame.items);
    case W::count: {
        int n = 0;
        for (const auto& item : frame.items) n += of_kind(item);
        if (n == e.count) return std::nullopt;
        return std::to_string(n) + " " + kind_word(e.kind, true) + " drawn, not " +
               std::to_string(e.count) + "; " + listing(frame.items);
    }
    case W::item: {
        const game::SpeechItem* found = nullptr;
        for (const auto& item : frame.items) {
            if (!of_kind(item) || !matches(item, e.text)) continue;
            found = &item;
            if (!e.opacity_compare || compare(item.opacity, *e.opacity_compare, e.opacity))
                return std::nullopt;
        }
        if (found)
            return std::string("the ") + kind_word(e.kind, false) + " " + quoted(e.text) +
                   " is drawn at opacity " + std::to_string(found->opacity) + "%, not " +
                   compare_text(*e.opacity_compare) + " " + number_text(e.opacity);
        return std::string("no ") + kind_word(e.kind, false) + " " + quoted(e.text) +
               " is drawn; " + listing(frame.items);
    }
    case W::lacks:
        for (const auto& item : frame.items)
            if (matches(item, e.text)) return "drawn: " + game::describe(item);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace sim::scenario
