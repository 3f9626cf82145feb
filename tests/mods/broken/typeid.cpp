// Asks a type's name of RTTI: a mod is built without it, and its build must say so.
#include "mirel/mod.h"

#include <typeinfo>

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("name", [](mirel::ModContext& ctx) -> mirel::Status {
        ctx.log("{}", typeid(ctx).name());
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-typeid", "1.0", &set_up};
