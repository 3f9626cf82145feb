// The stand-in host behind the module's link table, installed once per fuzz process so that
// the code under test can allocate.
#pragma once

#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"
#include "sys/link.h"

#include <cstdlib>

namespace mirel::fuzzing {

inline void install_host() {
    static bool installed = [] {
        // Never destroyed: the module may still hold memory from it when the process ends.
        static sim::Host* host = new sim::Host();
        sim::ModCopy copy(*host, sim::linked_module());
        copy.connect();
        link::record(&MIREL_LINK);
        return true;
    }();
    (void)installed;
}

inline unsigned char* link_bytes() {
    return reinterpret_cast<unsigned char*>(&MIREL_LINK);
}

// A broken promise of the code under test: libFuzzer keeps the input.
inline void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace mirel::fuzzing
