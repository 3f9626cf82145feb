// Writes with std::cout: a mod's DLL has no iostreams, and its build must say so.
#include "mirel/mod.h"

#include <iostream>

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("print", [](mirel::ModContext&) -> mirel::Status {
        std::cout << "hello" << std::endl;
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-iostream", "1.0", &set_up};
