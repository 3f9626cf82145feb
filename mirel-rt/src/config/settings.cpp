/*
 * Turns the merged configuration entries into typed settings for the `mirel` and `speech`
 * sections. Each public reader starts from default settings and walks the pairs that `section`
 * yields. A function per section matches the key, reads the value and returns an `Outcome`, from
 * which the reader decides whether to add a warning. A bad or unknown entry therefore costs one
 * warning and leaves the default, and reading goes on. Since `section` keeps the last value of a
 * repeated key, an earlier value that was overridden is not judged.
 */
#include "config/settings.h"

#include "config/parse.h"
#include "pad/names.h"
#include "sys/format.h"
#include "sys/utf8.h"

namespace mirel::config {
namespace {

// Names that raise no unknown-section warning. The warning text in `read_runtime_settings` spells
// out the same four, so both must change together. For `keys` and `mod` only the section name is
// accepted here; their keys are not looked at.
constexpr Str known_sections[] = {"mirel", "keys", "mod", "speech"};

// A read value goes into its setting; a bad one leaves the default.
template <typename T>
bool store(Result<T> read, T& out) {
    // `out` is written only on success, which is what keeps the default in place after a bad
    // value.
    if (!read) return false;
    out = read.value();
    return true;
}

// An unsigned setting with its inclusive range.
bool read_uint_in(Str text, u64 minimum, u64 maximum, u64& out) {
    // Out-of-range values are refused, not clamped: with a range of 0 to 5000, 5000 is stored,
    // while 5001 returns false and leaves `out` as it was.
    Result<u64> value = read_uint(text);
    if (!value || value.value() < minimum || value.value() > maximum) return false;
    out = value.value();
    return true;
}

void warn_unknown(Vec<String>& warnings, Str section_name, Str key) {
    warnings.push(format("unknown setting `{}.{}`", section_name, key));
}

void warn_bad(Vec<String>& warnings, Str section_name, Str key, Str value) {
    warnings.push(format("bad value for `{}.{}`: {}", section_name, key, value));
}

// Reported: the reader has already added its own warning.
enum class Outcome : u8 { Stored, Bad, Unknown, Reported };

// Branches that reach the end must set `ok`, which becomes `Stored` or `Bad`; the caller then
// words the warning. A new key needs its own branch, or it is warned about as unknown.
Outcome read_mirel_setting(RuntimeSettings& s, Str key, Str value, Vec<String>& warnings) {
    // The largest `u64`, so the upper bound in `read_uint_in` rejects nothing.
    constexpr u64 any = ~u64{0};
    bool ok;
    if (key == "enabled") {
        ok = store(read_bool(value), s.enabled);
    } else if (key == "log_file") {
        ok = store(read_bool(value), s.log_file);
    } else if (key == "model_wait_ms") {
        ok = read_uint_in(value, 0, 60000, s.model_wait_ms);
    } else if (key == "update") {
        ok = store(read_bool(value), s.update);
    } else if (key == "profile_ms") {
        ok = read_uint_in(value, 0, any, s.profile_ms);
    } else if (key == "profile_actions") {
        ok = store(read_bool(value), s.profile_actions);
    } else if (key == "pad_menu") {
        ok = store(read_bool(value), s.pad_menu);
    } else if (key == "pad_menu_hold_ms") {
        ok = read_uint_in(value, 0, 5000, s.pad_menu_hold_ms);
    } else if (key == "pad_menu_chord") {
        // A chord error carries its own reason, so the warning is written here. `Reported` then
        // keeps the caller from adding a second, general one for the same value.
        Result<PadChord, ChordError> chord = pad::parse_chord(value);
        if (!chord) {
            warnings.push(format("bad value for `mirel.pad_menu_chord`: {} ({})", value,
                                 chord_error_text(chord.error())));
            return Outcome::Reported;
        }
        s.pad_menu_chord = chord.value();
        ok = true;
    } else if (key == "game_language") {
        // Other text is stored as read, with no check against a list of languages, so this key
        // never ends as `Bad`.
        Str language = read_text(value);
        // Empty or "auto" follows the game; it is kept as an empty text.
        s.game_language = equals_ignore_ascii_case(language, "auto") ? String() : String(language);
        ok = true;
    } else if (key == "language" || key == "runtime") {
        // Accepted without reading the value, so that these keys are not reported as unknown.
        ok = true; // read elsewhere, or no effect
    } else {
        return Outcome::Unknown;
    }
    return ok ? Outcome::Stored : Outcome::Bad;
}

Outcome read_speech_setting(SpeechSettings& s, Str key, Str value) {
    bool ok;
    if (key == "enabled") {
        ok = store(read_bool(value), s.enabled);
    } else if (key == "mode") {
        // The comparisons below need the whole text to match, so surrounding white space has to go
        // first: " Bubbles " selects `Bubbles`.
        Str mode = utf8::trim(value);
        ok = true;
        if (equals_ignore_ascii_case(mode, "auto"))
            s.mode = SpeechMode::Auto;
        else if (equals_ignore_ascii_case(mode, "bubble") ||
                 equals_ignore_ascii_case(mode, "bubbles"))
            s.mode = SpeechMode::Bubbles;
        else if (equals_ignore_ascii_case(mode, "subtitle") ||
                 equals_ignore_ascii_case(mode, "subtitles"))
            s.mode = SpeechMode::Subtitles;
        else
            ok = false;
    } else if (key == "size") {
        // As with the integer settings, a value outside the range is bad, not clamped: 2.5 leaves
        // the default size and does not become 2.0.
        ok = store(read_float(value, 0.5f, 2.0f), s.size);
    } else if (key == "secs") {
        ok = store(read_float(value, 0.0f, 30.0f), s.secs);
    } else if (key == "distance") {
        ok = store(read_float(value, 2.0f, 100.0f), s.distance);
    } else if (key == "ambient") {
        ok = store(read_bool(value), s.ambient);
    } else {
        return Outcome::Unknown;
    }
    return ok ? Outcome::Stored : Outcome::Bad;
}

// For "keys.menu.open" this is "keys".
Str first_component(Str key) {
    return key.first(key.find('.'));
}

bool is_known_section(Str name) {
    for (Str known : known_sections)
        if (name == known) return true;
    return false;
}

} // namespace

RuntimeSettings read_runtime_settings(const Vec<ConfigEntry>& merged, Vec<String>& warnings) {
    RuntimeSettings settings;
    for (const SectionPair& pair : section(merged, "mirel")) {
        switch (read_mirel_setting(settings, pair.key, pair.value, warnings)) {
        case Outcome::Stored:
        case Outcome::Reported:
            break;
        case Outcome::Bad:
            warn_bad(warnings, "mirel", pair.key, pair.value);
            break;
        case Outcome::Unknown:
            warn_unknown(warnings, "mirel", pair.key);
            break;
        }
    }

    // Unknown sections, each once, in order of first appearance.
    Vec<Str> unknown;
    // One name is pushed per entry, so an unknown section with three keys appears three times
    // here; `first_occurrences` reduces that to one warning. The names are views into the keys of
    // `merged`.
    for (const ConfigEntry& entry : merged) {
        Str name = first_component(entry.key);
        if (!is_known_section(name)) unknown.push(name);
    }
    for (usize i : first_occurrences(unknown))
        warnings.push(
            format("unknown section `[{}]` (known: [mirel], [keys], [mod], [speech])", unknown[i]));
    return settings;
}

// Unknown sections are left to `read_runtime_settings`, so reading both from one list does not
// report them twice.
SpeechSettings read_speech_settings(const Vec<ConfigEntry>& merged, Vec<String>& warnings) {
    SpeechSettings settings;
    for (const SectionPair& pair : section(merged, "speech")) {
        switch (read_speech_setting(settings, pair.key, pair.value)) {
        // `read_speech_setting` does not return `Reported`; the case is there so that the switch
        // covers every outcome.
        case Outcome::Stored:
        case Outcome::Reported:
            break;
        case Outcome::Bad:
            warn_bad(warnings, "speech", pair.key, pair.value);
            break;
        case Outcome::Unknown:
            warn_unknown(warnings, "speech", pair.key);
            break;
        }
    }
    return settings;
}

} // namespace mirel::config
