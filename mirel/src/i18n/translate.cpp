#include "i18n/translate.h"

#include "i18n/translation_file.h"
#include "resources/embedded.h"

namespace mirel::i18n {
namespace {

constexpr Str folder = "i18n/";
constexpr Str extension = ".txt";
constexpr Str what_placeholder = "{what}";

bool is_file_of(Str path, Str code) {
    if (path.size() < folder.size() + extension.size()) return false;
    if (!path.starts_with(folder) || !path.ends_with(extension)) return false;
    Str name = path.substr(folder.size(), path.size() - folder.size() - extension.size());
    return equals_ignore_ascii_case(name, code);
}

} // namespace

Str language_file(const Language& row) {
    if (!row.menus) return Str();
    for (usize i = 0; i < resources::count(); ++i) {
        const resources::Entry& entry = resources::all()[i];
        if (is_file_of(Str::from_cstr(entry.path), row.code))
            return Str(reinterpret_cast<const char*>(entry.data), usize(*entry.size));
    }
    return Str();
}

String translate_from(Str menu_file, Str english_file, Str key) {
    if (Result<String> value = lookup(menu_file, key)) return value.take();
    if (Result<String> value = lookup(english_file, key)) return value.take();
    return String(key);
}

String translate(Str key) {
    const Language& menu = menu_language();
    const Language& english_row = language(english);
    return translate_from(language_file(menu),
                          &menu == &english_row ? Str() : language_file(english_row), key);
}

String fill(Str text, Str placeholder, Str value) {
    if (placeholder.empty()) return String(text);
    String out;
    usize from = 0;
    for (usize at = text.find(placeholder); at != Str::npos; at = text.find(placeholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + placeholder.size();
    }
    out.append(text.drop(from));
    return out;
}

String localized(const Error& error) {
    String text = translate(Error::translation_key(error.kind()));
    if (text.view().find(what_placeholder) == Str::npos) return text;
    return fill(text.view(), what_placeholder, error.what());
}

} // namespace mirel::i18n
