#include "game/language_functions.h"

#include "game/exported_calls.h"
#include "game/natives.h"

#include <cstdint>
#include <string>

namespace sim::game {
namespace {

// The table's address: the model's slot list, which is 8-aligned as the game's would be.
std::uint64_t table_address(GameModel* m) {
    return reinterpret_cast<std::uint64_t>(m->world.languages.slots.data());
}

struct Record {
    std::uint32_t id;
    std::uint32_t edition_has;
    std::uint64_t names[6];
};
static_assert(sizeof(Record) == 56);

SIM_MSABI std::uint64_t language_table(std::uint32_t* count) {
    GameModel* m = called("language_table");
    *count = 0;
    if (!m || !m->world.languages.table_present) return 0;
    *count = std::uint32_t(m->world.languages.slots.size());
    return table_address(m);
}

SIM_MSABI std::uint32_t language_record(std::uint64_t table, std::uint32_t slot, Record* out) {
    GameModel* m = called("language_record");
    if (!m) return 0;
    GameLanguages& l = m->world.languages;
    if (table != table_address(m)) {
        m->protocol_error("language_record: not the language table");
        return 0;
    }
    if (slot >= l.slots.size()) {
        m->protocol_error("language_record: slot " + std::to_string(slot) + " out of range");
        return 0;
    }
    const GameLanguages::Language& language = l.slots[slot];
    *out = Record{language.id, language.edition_has ? 1u : 0u, {}};
    for (std::size_t i = 0; i < language.names.size() && i < 6; ++i)
        out->names[i] = reinterpret_cast<std::uint64_t>(language.names[i].c_str());
    return 1;
}

SIM_MSABI std::uint32_t current_language() {
    GameModel* m = called("language_current");
    return m ? m->world.languages.current : 0;
}

// The settings object is the language model itself: any value the mod must hand back.
SIM_MSABI std::uint64_t settings_object() {
    GameModel* m = called("language_settings");
    if (!m || !m->world.languages.settings_found) return 0;
    return reinterpret_cast<std::uint64_t>(&m->world.languages);
}

SIM_MSABI std::uint32_t settings_busy(std::uint64_t settings) {
    GameModel* m = called("language_settings_busy");
    if (!m) return 1;
    if (settings != reinterpret_cast<std::uint64_t>(&m->world.languages))
        m->protocol_error("language_settings_busy: not the settings object");
    return m->world.languages.settings_busy ? 1 : 0;
}

SIM_MSABI void apply_language(std::uint64_t settings, std::uint32_t id) {
    GameModel* m = called("language_apply");
    if (!m) return;
    GameLanguages& l = m->world.languages;
    if (settings != reinterpret_cast<std::uint64_t>(&l)) {
        m->protocol_error("language_apply: not the settings object");
        return;
    }
    if (l.settings_busy) m->protocol_error("language_apply: the settings are busy");
    l.applied.push_back(id);
    l.current = id;
}

} // namespace

const std::vector<WorldExport>& language_exports() {
    static const std::vector<WorldExport> list = {
        {"mirel_language_table", address_of(&language_table)},
        {"mirel_language_record", address_of(&language_record)},
        {"mirel_language_current", address_of(&current_language)},
        {"mirel_language_settings", address_of(&settings_object)},
        {"mirel_language_settings_busy", address_of(&settings_busy)},
        {"mirel_language_apply", address_of(&apply_language)},
    };
    return list;
}

} // namespace sim::game
