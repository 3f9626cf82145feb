// A mod that keeps a count in its store, for the end-to-end tests of the store: every
// `remember` adds one, `recall` logs what the store holds.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("remember", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::Optional<mirel::i64> count = ctx.store().get_int("keeper.count");
        mirel::i64 next = count ? count.value() + 1 : 1;
        if (mirel::Status set = ctx.store().set_uint("keeper.count", mirel::u64(next)); !set)
            return set;
        return ctx.store().set_bool("keeper.seen", true);
    });
    mod.add_action("recall", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::Optional<mirel::i64> count = ctx.store().get_int("keeper.count");
        mirel::Optional<bool> seen = ctx.store().get_bool("keeper.seen");
        ctx.log("keeper: count {}, seen {}", count ? count.value() : -1,
                seen ? (seen.value() ? "true" : "false") : "absent");
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-keeper", "1.0", &set_up};
