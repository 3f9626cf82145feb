#include "game/exported_calls.h"

#include "game/natives.h"

#include <string>

namespace sim::game {

GameModel* called(const char* name) {
    GameModel* m = current_model();
    if (m) m->count_call(name);
    return m;
}

Entity* entity_named_by_call(GameModel* m, std::uint64_t address, const char* what) {
    Entity* e = m->entity_at(address);
    if (!e) m->protocol_error(std::string(what) + ": no entity at that address");
    return e;
}

Entity* of_kind(GameModel* m, std::uint64_t address, EntityKind kind, const char* what) {
    Entity* e = entity_named_by_call(m, address, what);
    if (e && e->kind != kind) {
        m->protocol_error(std::string(what) + ": wrong kind of entity");
        return nullptr;
    }
    return e;
}

} // namespace sim::game
