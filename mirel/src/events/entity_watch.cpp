#include "events/entity_watch.h"

#include <utility>

namespace mirel::events {

bool seen_before(const GameEntity& a, const GameEntity& b) {
    if (a.address != b.address) return a.address < b.address;
    if (a.handle.words[0] != b.handle.words[0]) return a.handle.words[0] < b.handle.words[0];
    return a.handle.words[1] < b.handle.words[1];
}

// Pools are walked in record order, which is address order already: an insertion sort costs
// one comparison per entry then.
void sort_scan(Vec<SeenEntity>& list) {
    for (usize i = 1; i < list.size(); ++i)
        for (usize j = i; j > 0 && seen_before(list[j].entity, list[j - 1].entity); --j)
            std::swap(list[j], list[j - 1]);
}

} // namespace mirel::events
