// Getting hold of a module copy's exports, as a host does.
#pragma once

#include "host/link_layout.h"

#include <string>

namespace sim {

#if defined(_WIN32)
// The Windows loader maps the image and runs no import resolution (there are none).
ModuleImage load_with_loadlibrary(const std::string& path);
// The Windows loader hands back the loaded copy for a file it has loaded: a copy of `path`
// under a name of its own in `folder` (with its trailing separator: "...\\mirel-wave-copy2.dll")
// is loaded instead, a new copy each call. The folder should be this process's own: a copy
// still loaded by another process can't be replaced.
ModuleImage load_renamed_copy(const std::string& path, const std::string& folder);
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
