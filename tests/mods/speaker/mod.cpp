// A mod whose actions make a ped say lines, for the scenarios and the Windows tests of speech
// lines. The ped is the one whose script handle `mod.speaker.ped` names (decimal, or
// hexadecimal after 0x), else the player's. The setting may list several handles, separated by
// spaces: lines go on the first until the action `next_ped` moves on to the next (after the
// last, the first again). Each line asked for is logged as "speaker: ped {handle:#x} asked to
// say `{text}`"; every "mirel.speech" event it hears, its own among them, as "speaker: heard
// {operation} from {sender}".
#include "mirel/mod.h"

namespace {

using mirel::ModContext;
using mirel::Result;
using mirel::ScriptHandle;
using mirel::SpeechLine;
using mirel::Status;
using mirel::Str;

constexpr Str long_line =
    "This is a long line that goes on and on, far past what one bubble or one subtitle holds, "
    "so that the drawing has to wrap it onto several lines and then cut it off where its room "
    "ends, with an ellipsis to show that there was more to say than fits on the screen.";

Result<mirel::u64> handle_from_text(Str text) {
    mirel::u64 base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text = text.drop(2);
    }
    if (text.empty()) return mirel::Error::invalid_argument("`mod.speaker.ped` is not a handle");
    mirel::u64 value = 0;
    for (char c : text) {
        mirel::u64 digit = c >= '0' && c <= '9'   ? mirel::u64(c - '0')
                           : c >= 'a' && c <= 'f' ? mirel::u64(c - 'a' + 10)
                           : c >= 'A' && c <= 'F' ? mirel::u64(c - 'A' + 10)
                                                  : 99;
        if (digit >= base)
            return mirel::Error::invalid_argument("`mod.speaker.ped` is not a handle");
        value = value * base + digit;
    }
    return value;
}

// Which of the listed handles lines go on, moved by `next_ped`.
constinit mirel::usize chosen = 0;

// The listed handles, split at spaces.
mirel::usize count_words(Str list) {
    mirel::usize n = 0;
    for (mirel::usize i = 0; i < list.size(); ++i)
        if (list[i] != ' ' && (i == 0 || list[i - 1] == ' ')) ++n;
    return n;
}

Str word_at(Str list, mirel::usize index) {
    mirel::usize n = 0;
    for (mirel::usize i = 0; i < list.size(); ++i) {
        if (list[i] == ' ' || (i > 0 && list[i - 1] != ' ')) continue;
        mirel::usize end = list.find(' ', i);
        if (n++ == index) return list.substr(i, end == Str::npos ? Str::npos : end - i);
    }
    return {};
}

Result<ScriptHandle> target(ModContext& ctx) {
    if (mirel::Optional<Str> list = ctx.setting("mod.speaker.ped")) {
        mirel::usize n = count_words(list.value());
        if (n == 0) return mirel::Error::invalid_argument("`mod.speaker.ped` is not a handle");
        return ScriptHandle{{MIREL_TRY(handle_from_text(word_at(list.value(), chosen % n))), 0}};
    }
    mirel::Optional<mirel::EntityRef> player = ctx.world().player();
    if (!player) return mirel::Error::not_in_game();
    return ctx.world().script_handle(player.value());
}

Status say(ModContext& ctx, Str text, const SpeechLine& line) {
    ScriptHandle ped = MIREL_TRY(target(ctx));
    MIREL_TRY(ctx.speech().say(ped, text, line));
    ctx.log("speaker: ped {:#x} asked to say `{}`", ped.words[0], text);
    return {};
}

// One action per kind of line.
struct Said {
    Str action;
    Str text;
    SpeechLine line;
};
constexpr Said said[] = {
    {"say_hello", "Hello there!", {.label = "Speaker"}},
    {"say_again", "How are you today?", {.label = "Speaker"}},
    {"say_urgent",
     "Look out!",
     {.label = "Speaker", .colour = 0xFF4040, .priority = mirel::SpeechPriority::Urgent}},
    {"say_ambient", "Nice weather today.", {.priority = mirel::SpeechPriority::Ambient}},
    {"say_bubble", "Over here!", {.label = "Speaker", .display = mirel::SpeechDisplay::Bubble}},
    {"say_subtitle",
     "This is a subtitle.",
     {.label = "Speaker", .display = mirel::SpeechDisplay::Subtitle}},
    {"say_long", long_line, {.label = "Speaker"}},
    {"say_sung",
     "La la la, la la.",
     {.label = "Singer", .size = 1.25f, .seconds = 5, .glyph = "\xe2\x99\xaa"}},
    {"say_tagged", "A second voice.", {.label = "Echo", .tag = 1}},
};

void set_up(mirel::ModDefinition& mod) {
    for (const Said& s : said)
        mod.add_action(s.action, [&s](ModContext& ctx) { return say(ctx, s.text, s.line); });
    mod.add_action("clear_ped", [](ModContext& ctx) -> Status {
        ScriptHandle ped = MIREL_TRY(target(ctx));
        MIREL_TRY(ctx.speech().clear(ped));
        ctx.log("speaker: ped {:#x} cleared", ped.words[0]);
        return {};
    });
    mod.add_action("next_ped", [](ModContext& ctx) -> Status {
        ++chosen;
        ScriptHandle ped = MIREL_TRY(target(ctx));
        ctx.log("speaker: lines go on ped {:#x}", ped.words[0]);
        return {};
    });
    mod.add_action("clear_mine", [](ModContext& ctx) -> Status {
        MIREL_TRY(ctx.speech().clear_mine());
        ctx.log("speaker: every line of this mod cleared");
        return {};
    });
    mod.on_bus_event("mirel.speech", [](ModContext& ctx, const mirel::BusEvent& e) -> Status {
        Str op = e.values.size() > 1 && e.values[1].kind() == mirel::bus::ValueKind::Str
                     ? e.values[1].as_str()
                     : Str("?");
        ctx.log("speaker: heard {} from {}", op, e.sender);
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-speaker", "1.0", &set_up};
