// Prints with printf: a mod's DLL has no C runtime, and its build must say so.
#include "mirel/mod.h"

#include <cstdio>

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("print", [](mirel::ModContext& ctx) -> mirel::Status {
        std::printf("%llu\n", static_cast<unsigned long long>(ctx.now()));
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-printf", "1.0", &set_up};
