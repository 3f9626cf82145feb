// Keeps a std::map: its tree is in the compiled part of the standard library, which a mod's
// DLL doesn't have, and its build must say so.
#include "mirel/mod.h"

#include <map>

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("count", [](mirel::ModContext& ctx) -> mirel::Status {
        std::map<int, int> counts;
        ++counts[int(ctx.now() % 7)];
        ctx.log("{}", counts.size());
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-map", "1.0", &set_up};
