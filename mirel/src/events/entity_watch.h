// Entities appearing and going, per watched kind: each scan's list is held sorted by address,
// then script handle, so that comparing it with the last one is a single merge walk.
#pragma once

#include "mirel/events.h"
#include "sys/vec.h"

namespace mirel::events {

struct SeenEntity {
    GameEntity entity;
    u64 model = 0;       // read when first seen
    u32 pool_handle = 0; // the record's identity when seen: the same one keeps its handle
};

// Orders by address, then handle.
bool seen_before(const GameEntity& a, const GameEntity& b);

// Walks `previous` and `now` (both sorted): entries only in `now` are created and get their
// model from `read_model(entity)`; entries only in `previous` are removed and keep theirs;
// entries in both keep the stored model. `now` is left holding the models.
template <typename ReadModel>
void merge_scan(const Vec<SeenEntity>& previous, Vec<SeenEntity>& now, ReadModel&& read_model,
                Vec<SeenEntity>& created, Vec<SeenEntity>& removed) {
    usize i = 0, j = 0;
    while (i < previous.size() || j < now.size()) {
        if (j == now.size() ||
            (i < previous.size() && seen_before(previous[i].entity, now[j].entity))) {
            removed.push(previous[i++]);
        } else if (i == previous.size() || seen_before(now[j].entity, previous[i].entity)) {
            now[j].model = read_model(now[j].entity);
            created.push(now[j++]);
        } else {
            now[j++].model = previous[i++].model;
        }
    }
}

// Sorts a scan's list.
void sort_scan(Vec<SeenEntity>& list);

} // namespace mirel::events
