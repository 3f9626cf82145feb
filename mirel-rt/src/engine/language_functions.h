// The game functions behind switching the game's own language: one row each. Where the game
// keeps its language table, its current language and its settings object, and which code
// bytes would prove the build, are not known for the measured build, so every row is looked up
// by name in the game image's export directory ("mirel_language_<entry>"). The switch treats a
// build that does not offer them all as one it does not recognise and never touches it.
#pragma once

#include "sys/abi.h"
#include "sys/str.h"

namespace mirel::engine {

enum class LanguageEntry : u8 {
    language_table,
    language_record,
    current_language,
    settings_object,
    settings_busy,
    apply_language,
};
inline constexpr usize language_entry_count = usize(LanguageEntry::apply_language) + 1;

inline constexpr usize language_name_slots = 6;

// One language of the game's table, as `language_record` copies it out.
struct LanguageRecord {
    u32 id = 0;                          // 0: an unused slot
    u32 edition_has = 0;                 // nonzero: the game's edition offers it by itself
    u64 names[language_name_slots] = {}; // NUL-terminated ASCII texts, or 0
};
static_assert(sizeof(LanguageRecord) == 56);

template <LanguageEntry E>
struct LanguageSignature;
#define MIREL_LANGUAGE_SIGNATURE(entry, ...)                                                       \
    template <>                                                                                    \
    struct LanguageSignature<LanguageEntry::entry> {                                               \
        using type = __VA_ARGS__;                                                                  \
    }
// (count out) -> the table's address; the count is that of its slots.
MIREL_LANGUAGE_SIGNATURE(language_table, u64(MIREL_MSABI*)(u32* count));
// (table, slot, record out) -> nonzero when the slot was read.
MIREL_LANGUAGE_SIGNATURE(language_record,
                         u32(MIREL_MSABI*)(u64 table, u32 slot, LanguageRecord* out));
// () -> the id of the language the game runs in.
MIREL_LANGUAGE_SIGNATURE(current_language, u32(MIREL_MSABI*)());
// () -> the game's settings object, 0 while it can't be found.
MIREL_LANGUAGE_SIGNATURE(settings_object, u64(MIREL_MSABI*)());
// (settings) -> nonzero while the game is changing its settings itself.
MIREL_LANGUAGE_SIGNATURE(settings_busy, u32(MIREL_MSABI*)(u64 settings));
// (settings, language id): a copy of the current settings with that language handed to the
// game's settings-apply function.
MIREL_LANGUAGE_SIGNATURE(apply_language, void(MIREL_MSABI*)(u64 settings, u32 id));
#undef MIREL_LANGUAGE_SIGNATURE

struct LanguageRow {
    LanguageEntry entry;
    Str export_name;
};

const LanguageRow& language_row(LanguageEntry entry);

// The entry's address in the current game image, or 0 when the image offers none. Looked up
// on every call: the switch asks a handful of times a second at most.
u64 language_function(LanguageEntry entry);

template <LanguageEntry E>
typename LanguageSignature<E>::type language_call() {
    return reinterpret_cast<typename LanguageSignature<E>::type>(language_function(E));
}

} // namespace mirel::engine
