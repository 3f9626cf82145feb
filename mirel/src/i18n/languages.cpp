/*
 * Holds the language table and turns a setting's text into one of its rows: the cleaned text is
 * looked up whole, then by its subtags, and English is the fallback. The choice lives in the
 * module state as a row number, which readers take back through the table. At start-up it is
 * stored before the translations are unpacked, because unpacking asks for the menu language.
 */
#include "i18n/languages.h"

#include "i18n/translate.h"
#include "log/log.h"
#include "runtime/module_state.h"
#include "sys/utf8.h"

namespace mirel::i18n {
namespace {

// A row's position is its language number, so English must stay first to match `english`, which is
// 0.
constexpr Language table[language_count] = {
    {"en", "English", "English", true},
    {"es", "Spanish", "Español", true},
    {"pt-BR", "Portuguese (Brazil)", "Português (Brasil)", true},
    {"fr", "French", "Français", true},
    {"de", "German", "Deutsch", true},
    {"it", "Italian", "Italiano", true},
    {"ru", "Russian", "Русский", true},
    {"pl", "Polish", "Polski", true},
    {"tr", "Turkish", "Türkçe", true},
    {"uk", "Ukrainian", "Українська", true},
    {"nl", "Dutch", "Nederlands", true},
    {"cs", "Czech", "Čeština", true},
    {"sv", "Swedish", "Svenska", true},
    {"da", "Danish", "Dansk", true},
    {"nb", "Norwegian", "Norsk bokmål", true},
    {"fi", "Finnish", "Suomi", true},
    {"ro", "Romanian", "Română", true},
    {"hu", "Hungarian", "Magyar", true},
    {"el", "Greek", "Ελληνικά", true},
    {"id", "Indonesian", "Bahasa Indonesia", true},
    {"vi", "Vietnamese", "Tiếng Việt", true},
    {"ja", "Japanese", "日本語", false},
    {"ko", "Korean", "한국어", false},
    {"zh-CN", "Chinese (Simplified)", "简体中文", false},
    {"zh-TW", "Chinese (Traditional)", "繁體中文", false},
    {"th", "Thai", "ไทย", false},
    {"hi", "Hindi", "हिन्दी", false},
    {"ar", "Arabic", "العربية", false},
    {"he", "Hebrew", "עברית", false},
};

constexpr Str language_key = "mirel.language";
constexpr usize setting_limit = 32;

// The code a locale's subtags stand for when the whole text is no code of the table.
Str code_from_subtags(Str text) {
    // At most two dashes are split, so the last tag keeps the rest: "zh-Hant-HK-x" gives "zh",
    // "Hant" and "HK-x".
    Str tags[3];
    usize count = 0;
    while (count < 2) {
        usize dash = text.find('-');
        if (dash == Str::npos) break;
        tags[count++] = text.first(dash);
        text = text.drop(dash + 1);
    }
    tags[count++] = text;

    auto later_is = [&](Str wanted) {
        for (usize i = 1; i < count; ++i)
            if (equals_ignore_ascii_case(tags[i], wanted)) return true;
        return false;
    };
    Str first = tags[0];
    if (equals_ignore_ascii_case(first, "zh")) {
        if (later_is("Hant")) return "zh-TW";
        // These regions imply traditional script unless the text names the simplified one: "zh-HK"
        // gives zh-TW, "zh-Hans-HK" gives zh-CN.
        if (later_is("TW") || later_is("HK") || later_is("MO"))
            return later_is("Hans") ? Str("zh-CN") : Str("zh-TW");
        return "zh-CN";
    }
    if (equals_ignore_ascii_case(first, "pt")) return "pt-BR";
    if (equals_ignore_ascii_case(first, "iw")) return "he";
    if (equals_ignore_ascii_case(first, "in")) return "id";
    if (equals_ignore_ascii_case(first, "no") || equals_ignore_ascii_case(first, "nn")) return "nb";
    return first;
}

} // namespace

const Language& language(u32 number) {
    return table[number < language_count ? number : language_count - 1];
}

// Compares addresses, not codes, so `row` must be a reference into the table; a copy of a row
// would come out as English.
u32 number_of(const Language& row) {
    for (u32 i = 0; i < language_count; ++i)
        if (&table[i] == &row) return i;
    return english;
}

const Language* find_language(Str code) {
    for (const Language& row : table)
        if (equals_ignore_ascii_case(row.code, code)) return &row;
    return nullptr;
}

const Language& resolve_language(Str setting) {
    Str text = utf8::trim(setting);
    for (usize i = 0; i < text.size(); ++i) {
        // Drops a locale's encoding or modifier: "de_DE.UTF-8" becomes "de_DE", then "de-DE"
        // below, and finally matches "de" through its first subtag.
        if (text[i] == '.' || text[i] == '@') {
            text = text.first(i);
            break;
        }
    }
    // Keeps the copy below within `buffer`.
    text = text.first(setting_limit);
    char buffer[setting_limit];
    for (usize i = 0; i < text.size(); ++i) buffer[i] = text[i] == '_' ? '-' : text[i];
    Str code(buffer, text.size());

    if (const Language* whole = find_language(code)) return *whole;
    // The code may point into `buffer`, which lives until the lookup is over; the row returned is
    // in the static table.
    const Language* row = find_language(code_from_subtags(code));
    return row ? *row : table[english];
}

void set_current_language(u32 number) {
    module_state().language.set(number);
}

u32 current_language_number() {
    u32 number = module_state().language.get();
    // The setter stores numbers unchecked, so the bound is applied here, as in language().
    return number < language_count ? number : language_count - 1;
}

const Language& current_language() {
    return table[current_language_number()];
}

const Language& menu_language() {
    const Language& current = current_language();
    return current.menus ? current : table[english];
}

void choose_language_at_startup(const Vec<ConfigEntry>& merged) {
    const ConfigEntry* setting = nullptr;
    // The loop runs on after a match so that a later entry overrides an earlier one.
    for (const ConfigEntry& entry : merged)
        if (equals_ignore_ascii_case(entry.key(), language_key)) setting = &entry;

    const Language& chosen = setting ? resolve_language(setting->value()) : table[english];
    set_current_language(number_of(chosen));
    unpack_translations();
    // Comparing addresses works because both references point into the table. A setting that fits
    // no language also ends here, without a log line.
    if (&chosen == &table[english]) return;
    log::write("language: {} ({}), menus in {}", chosen.english_name, chosen.code,
               (chosen.menus ? chosen : table[english]).english_name);
}

} // namespace mirel::i18n
