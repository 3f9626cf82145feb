// Getting hold of a module copy's exports, as a host does.
#pragma once

#include "host/link_layout.h"

#include <string>

namespace sim {

#if defined(_WIN32)
// The Windows loader maps the image and runs no import resolution (there are none).
ModuleImage load_with_loadlibrary(const std::string& path);
// Maps sections, applies base relocations and reads exports by hand, as a loader that maps
// mods into a game does; imports are not resolved.
ModuleImage map_by_hand(const std::string& path);
#else
// The native build links the module's code into the test program itself.
ModuleImage linked_module();
// The linked module's state built anew, as a fresh load would find it; after its unload.
ModuleImage fresh_linked_module();
#endif

} // namespace sim
