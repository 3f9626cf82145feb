// The module's code linked into this Windows program: its own link table gets the stand-in
// host's services, as a host would fill a loaded copy's.
#pragma once

#include "host/host.h"
#include "host/link_layout.h"
#include "host/mod_copy.h"
#include "runtime/module_state.h"
#include "sys/link.h"

namespace rt_test {

inline sim::Host& host() {
    // Never destroyed: module memory may still be released while the program exits.
    static sim::Host* instance = new sim::Host();
    return *instance;
}

inline void connect_link() {
    sim::ModuleImage image;
    image.link = reinterpret_cast<unsigned char*>(&MIREL_LINK);
    image.game_table = &MIREL_GAME_TABLE;
    sim::ModCopy(host(), image).connect();
    mirel::module::recreate_state_for_tests();
    mirel::link::record(&MIREL_LINK);
}

} // namespace rt_test
