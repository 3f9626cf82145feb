#include "settings/runtime_settings.h"

#include "config/parse.h"
#include "pad/names.h"
#include "sys/format.h"
#include "sys/utf8.h"

namespace mirel::settings {
namespace {

constexpr Str known_sections[] = {"mirel", "keys", "mod", "speech"};

// The inclusive range a number must lie in; unbounded numbers have an infinite top.
struct Range {
    double low = 0;
    double high = __builtin_inf();
};

// A read stores the value into its setting and gives nothing back, or says the value is bad:
// with an empty text for a plain bad value, or with a text that says why.
using ReadResult = Result<void, Str>;

template <typename S>
struct Row {
    Str key;
    ReadResult (*read)(S& settings, Str text, Range range);
    Range range = {};
};

template <typename S, bool S::*field>
ReadResult flag(S& settings, Str text, Range) {
    Result<bool> value = config::read_bool(text);
    if (!value) return Str();
    settings.*field = value.value();
    return {};
}

template <typename S, u64 S::*field>
ReadResult count(S& settings, Str text, Range range) {
    Result<u64> value = config::read_uint(text);
    if (!value) return Str();
    double number = double(value.value());
    if (number < range.low || number > range.high) return Str();
    settings.*field = value.value();
    return {};
}

template <typename S, float S::*field>
ReadResult number(S& settings, Str text, Range range) {
    Result<float> value = config::read_float(text, float(range.low), float(range.high));
    if (!value) return Str();
    settings.*field = value.value();
    return {};
}

// Read at another step of start-up, or without effect: accepted without a warning.
template <typename S>
ReadResult read_elsewhere(S&, Str, Range) {
    return {};
}

ReadResult pad_chord(RuntimeSettings& settings, Str text, Range) {
    Result<PadChord, ChordError> chord = pad::parse_chord(text);
    if (!chord) return chord_error_text(chord.error());
    settings.pad_menu_chord = chord.value();
    return {};
}

ReadResult game_language(RuntimeSettings& settings, Str text, Range) {
    Str language = config::read_text(text);
    // Empty or "auto" follows the game; it is kept as an empty text.
    settings.game_language =
        equals_ignore_ascii_case(language, "auto") ? String() : String(language);
    return {};
}

ReadResult speech_mode(SpeechSettings& settings, Str text, Range) {
    struct Name {
        Str text;
        SpeechMode mode;
    };
    static constexpr Name names[] = {
        {"auto", SpeechMode::Auto},           {"bubble", SpeechMode::Bubbles},
        {"bubbles", SpeechMode::Bubbles},     {"subtitle", SpeechMode::Subtitles},
        {"subtitles", SpeechMode::Subtitles},
    };
    Str mode = utf8::trim(text);
    for (const Name& name : names)
        if (equals_ignore_ascii_case(mode, name.text)) {
            settings.mode = name.mode;
            return {};
        }
    return Str();
}

using R = RuntimeSettings;
constexpr Row<R> mirel_rows[] = {
    {"enabled", flag<R, &R::enabled>},
    {"log_file", flag<R, &R::log_file>},
    {"model_wait_ms", count<R, &R::model_wait_ms>, {0, 60000}},
    {"update", flag<R, &R::update>},
    {"profile_ms", count<R, &R::profile_ms>},
    {"profile_actions", flag<R, &R::profile_actions>},
    {"pad_menu", flag<R, &R::pad_menu>},
    {"pad_menu_hold_ms", count<R, &R::pad_menu_hold_ms>, {0, 5000}},
    {"pad_menu_chord", pad_chord},
    {"game_language", game_language},
    {"language", read_elsewhere<R>}, // chosen with the translations
    {"runtime", read_elsewhere<R>},  // no effect
};

using S = SpeechSettings;
constexpr Row<S> speech_rows[] = {
    {"enabled", flag<S, &S::enabled>},
    {"mode", speech_mode},
    {"size", number<S, &S::size>, {0.5, 2.0}},
    {"secs", number<S, &S::secs>, {0.0, 30.0}},
    {"distance", number<S, &S::distance>, {2.0, 100.0}},
    {"ambient", flag<S, &S::ambient>},
};

// Every key of the section through its row; an unknown key or a bad value is a warning and
// the setting keeps its default.
template <typename Settings, usize N>
Settings read_section(const Vec<ConfigEntry>& merged, Str name, const Row<Settings> (&rows)[N],
                      config::Warnings& warnings) {
    Settings settings;
    for (const config::SectionPair& pair : config::section(merged, name)) {
        const Row<Settings>* row = nullptr;
        for (const Row<Settings>& candidate : rows)
            if (candidate.key == pair.key) {
                row = &candidate;
                break;
            }
        if (!row) {
            warnings.add("unknown setting `{}.{}`", name, pair.key);
            continue;
        }
        ReadResult read = row->read(settings, pair.value, row->range);
        if (read) continue;
        if (read.error().empty())
            warnings.add("bad value for `{}.{}`: {}", name, pair.key, pair.value);
        else
            warnings.add("bad value for `{}.{}`: {} ({})", name, pair.key, pair.value,
                         read.error());
    }
    return settings;
}

Str first_component(Str key) {
    return key.first(key.find('.'));
}

bool is_known_section(Str name) {
    for (Str known : known_sections)
        if (name == known) return true;
    return false;
}

} // namespace

RuntimeSettings read_runtime_settings(const Vec<ConfigEntry>& merged, config::Warnings& warnings) {
    RuntimeSettings settings;
    warnings.about("[mirel]",
                   [&] { settings = read_section(merged, "mirel", mirel_rows, warnings); });

    // Unknown sections, each once, in order of first appearance.
    Vec<Str> unknown;
    for (const ConfigEntry& entry : merged) {
        Str name = first_component(entry.key());
        if (!is_known_section(name)) unknown.push(name);
    }
    warnings.about("section names", [&] {
        for (usize i : config::first_occurrences(unknown))
            warnings.add("unknown section `[{}]` (known: [mirel], [keys], [mod], [speech])",
                         unknown[i]);
    });
    return settings;
}

SpeechSettings read_speech_settings(const Vec<ConfigEntry>& merged, config::Warnings& warnings) {
    SpeechSettings settings;
    warnings.about("[speech]",
                   [&] { settings = read_section(merged, "speech", speech_rows, warnings); });
    return settings;
}

} // namespace mirel::settings
