#include "i18n/game_language.h"

#include "log/log.h"
#include "sys/link.h"

namespace mirel::i18n {
namespace {

using engine::LanguageEntry;

inline constexpr Str build_differs =
    "language: game code differs from the measured build; language switching stays off";
inline constexpr Str ignored = "language: {}; `mirel.game_language` ignored";
inline constexpr Str no_table = "the game's language table did not show up (another game build?)";
inline constexpr Str stayed_busy = "the game's settings stayed busy";
inline constexpr Str unknown_language = "language: `{}` is not one of the game's languages ({})";
inline constexpr Str runs_in = "language: the game runs in {} ({})";
inline constexpr Str switching = "language: switching to {} ({}){}";
inline constexpr Str not_offered = ", which this edition doesn't offer by itself";

// Names looked at when matching the requested one.
constexpr usize matched_names = 4;

bool plausible(u64 address) {
    return address >= 0x10000 && address < 0x7FFFFFFF0000;
}

bool power_of_two_up_to_256(u32 n) {
    return n >= 1 && n <= 256 && (n & (n - 1)) == 0;
}

// Printable ASCII up to the first other byte, at most 64 of them; empty for an implausible
// pointer.
String read_name(u64 address) {
    String name;
    if (!plausible(address)) return name;
    const volatile char* text = reinterpret_cast<const volatile char*>(address);
    for (usize i = 0; i < language_name_limit; ++i) {
        char c = text[i];
        if (c < 0x20 || c > 0x7E) break;
        name.push(c);
    }
    return name;
}

} // namespace

// The setting's reader has already turned "auto" into an empty text.
GameLanguage::GameLanguage(Str requested) : requested_(requested), done_(requested.empty()) {}

bool GameLanguage::build_matches() {
    if (build_ == Build::untested) {
        // No code bytes of the measured build are known for this part of the game, so the
        // build counts as the one we know only when it offers every function the switch uses.
        build_ = Build::matches;
        for (usize i = 0; i < engine::language_entry_count; ++i)
            if (engine::language_function(LanguageEntry(i)) == 0) build_ = Build::differs;
        if (build_ == Build::differs) log::write(build_differs);
    }
    return build_ == Build::matches;
}

bool GameLanguage::read_languages(Vec<Found>& out) {
    u32 count = 0;
    u64 table = engine::language_call<LanguageEntry::language_table>()(&count);
    if (!power_of_two_up_to_256(count) || !plausible(table) || table % 8 != 0) return false;
    auto record = engine::language_call<LanguageEntry::language_record>();
    for (u32 slot = 0; slot < count; ++slot) {
        engine::LanguageRecord r;
        if (!record(table, slot, &r) || r.id == 0) continue;
        Found found;
        found.id = r.id;
        found.edition_has = r.edition_has != 0;
        for (usize n = 0; n < engine::language_name_slots; ++n)
            found.names[n] = read_name(r.names[n]);
        out.push(std::move(found));
    }
    return true;
}

void GameLanguage::give_up(Str why) {
    log::write(ignored, why);
    done_ = true;
}

void GameLanguage::tick(u64 now) {
    next_attempt_ = now + game_language_retry_ms;
    if (link::game_base() == 0) return;
    Vec<Found> languages;
    if (!build_matches() || !read_languages(languages)) {
        if (++table_attempts_ >= table_attempt_limit) give_up(no_table);
        return;
    }

    const Found* wanted = nullptr;
    for (const Found& language : languages) {
        for (usize n = 0; n < matched_names && !wanted; ++n)
            if (!language.names[n].empty() &&
                equals_ignore_ascii_case(language.names[n].view(), requested_.view()))
                wanted = &language;
        if (wanted) break;
    }
    if (!wanted) {
        String names;
        for (const Found& language : languages) {
            if (!names.empty()) names.append(", ");
            names.append(language.names[0].view());
        }
        log::write(unknown_language, requested_.view(), names.view());
        done_ = true;
        return;
    }
    // The table is only read on a recognised build, so refusing the build comes earlier.
    if (engine::language_call<LanguageEntry::current_language>()() == wanted->id) {
        log::write(runs_in, wanted->names[0].view(), wanted->names[1].view());
        done_ = true;
        return;
    }
    u64 settings = engine::language_call<LanguageEntry::settings_object>()();
    if (settings == 0 || engine::language_call<LanguageEntry::settings_busy>()(settings)) {
        if (++busy_attempts_ >= busy_attempt_limit) give_up(stayed_busy);
        return;
    }
    engine::language_call<LanguageEntry::apply_language>()(settings, wanted->id);
    log::write(switching, wanted->names[0].view(), wanted->names[1].view(),
               wanted->edition_has ? Str() : not_offered);
}

} // namespace mirel::i18n
