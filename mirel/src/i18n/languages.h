// The languages the runtime knows, and which of them its own texts are shown in.
#pragma once

#include "config/entry.h"
#include "sys/str.h"
#include "sys/vec.h"

#include <atomic>

namespace mirel::i18n {

struct Language {
    Str code;         // as in the `language` setting and the translation file's name
    Str english_name; // for the log
    Str native_name;  // for the player
    bool menus;       // a translation file exists and the menus can be shown in it
};

inline constexpr u32 language_count = 29;
inline constexpr u32 english = 0;

// The row of `number`; numbers past the end read as the last row.
const Language& language(u32 number);
u32 number_of(const Language& row);

// The row whose code equals `code` without regard to ASCII case, or null.
const Language* find_language(Str code);

// The `language` setting's text (a code or a locale such as de_DE.UTF-8) to a row; English
// when nothing fits.
const Language& resolve_language(Str setting);

// The language this copy shows its texts in; following the game may change it after start-up.
class LanguageChoice {
  public:
    void set(u32 number) { current_.store(number, std::memory_order_relaxed); }
    u32 get() const { return current_.load(std::memory_order_relaxed); }

  private:
    std::atomic<u32> current_{english};
};

void set_current_language(u32 number);
u32 current_language_number();
const Language& current_language();
// The current language when the menus can be shown in it, otherwise English.
const Language& menu_language();

// Start-up: the last `mirel.language` entry picks the current language (English without
// one); anything but English is logged.
void choose_language_at_startup(const Vec<ConfigEntry>& merged);

} // namespace mirel::i18n
