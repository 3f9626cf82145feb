#include "engine/language_functions.h"

#include "engine/game_exports.h"
#include "sys/fatal.h"

namespace mirel::engine {
namespace {

using E = LanguageEntry;

constexpr LanguageRow rows[language_entry_count] = {
    {E::language_table, "mirel_language_table"},
    {E::language_record, "mirel_language_record"},
    {E::current_language, "mirel_language_current"},
    {E::settings_object, "mirel_language_settings"},
    {E::settings_busy, "mirel_language_settings_busy"},
    {E::apply_language, "mirel_language_apply"},
};

constexpr bool rows_in_entry_order() {
    for (usize i = 0; i < language_entry_count; ++i)
        if (usize(rows[i].entry) != i) return false;
    return true;
}
static_assert(rows_in_entry_order());

} // namespace

const LanguageRow& language_row(LanguageEntry entry) {
    MIREL_CHECK(usize(entry) < language_entry_count, "language function out of range");
    return rows[usize(entry)];
}

u64 language_function(LanguageEntry entry) {
    return game_export(language_row(entry).export_name);
}

} // namespace mirel::engine
