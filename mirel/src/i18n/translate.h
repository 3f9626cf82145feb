// The runtime's own texts in the player's language.
#pragma once

#include "i18n/languages.h"
#include "sys/error.h"
#include "sys/string.h"

namespace mirel::i18n {

// The built-in translation file of `row`, or an empty text when it has none. The files are
// embedded packed; each is unpacked on its first use and kept.
Str language_file(const Language& row);
// Unpacks the files lookups read (English and the menu language's), so that no later text
// lookup pays for it.
void unpack_translations();
// Gives the unpacked files back to the host's allocator when this copy unloads, so that a
// hot-reload host doesn't keep them once per reload. Views from `language_file` end with it.
void release_translations();

// The text of `key` in the menu language, else in English, else the key itself.
String translate(Str key);
// The same lookup with the menu language's and the English file's text given.
String translate_from(Str menu_file, Str english_file, Str key);

// `text` with every `placeholder` (such as "{count}") replaced by `value`; the value itself is
// never searched, so a later fill can't reach into an earlier one's value.
String fill(Str text, Str placeholder, Str value);

// The player's text of an error: its kind's text in the menu language with the payload
// in place of `{what}`. The log keeps the English `Error::text()`.
String localized(const Error& error);

} // namespace mirel::i18n
