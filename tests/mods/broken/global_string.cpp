// A std::string at namespace scope needs a constructor before the mod runs and a destructor
// at exit, which a DLL without a C runtime never runs: its build must say so.
#include "mirel/mod.h"

#include <string>

namespace {

std::string greeting = "a greeting longer than the string's own bytes";

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("greet", [](mirel::ModContext& ctx) -> mirel::Status {
        ctx.log("{}", mirel::Str(greeting.data(), greeting.size()));
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-global_string", "1.0", &set_up};
