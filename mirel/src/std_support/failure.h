// What the standard library's headers ask of a mod's image, so that a mod may use
// `std::vector`, `std::string`, `std::optional`, `<algorithm>` and the rest of the library that
// needs nothing but memory. The files of this folder are built into a mod's DLL only, as an
// archive whose members the linker takes only when the mod's code names them; test programs
// keep their own C++ runtime.
//
// Mods are built without exceptions, so every helper that would throw ends the process on the
// fatal path instead, with a line that names the mod and what failed.
#pragma once

#include "sys/str.h"

namespace mirel::std_support {

// "mirel: FATAL: mod `{mod}`: {what}: {detail}", then the host's abort.
[[noreturn]] void library_failure(Str what, Str detail = {});

} // namespace mirel::std_support
