// Starts a thread: a mod's DLL has no threads of its own, and its build must say so.
#include "mirel/mod.h"

#include <thread>

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("spawn", [](mirel::ModContext&) -> mirel::Status {
        std::thread worker([] {});
        worker.join();
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-broken-thread", "1.0", &set_up};
