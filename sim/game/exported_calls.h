// What the stand-in's exported game functions share: the model a call acts on, counted under
// the function's name, the entity a call names, and the address an export entry points at.
#pragma once

#include "game/model.h"

#include <cstdint>

namespace sim::game {

// The model for one call, counted under the function's name; null without a game.
GameModel* called(const char* name);

// The entity at `address`, or null with a protocol error naming `what`.
Entity* entity_named_by_call(GameModel* m, std::uint64_t address, const char* what);
// The same, and of `kind`: another kind is a protocol error too.
Entity* of_kind(GameModel* m, std::uint64_t address, EntityKind kind, const char* what);

template <typename F>
void* address_of(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace sim::game
