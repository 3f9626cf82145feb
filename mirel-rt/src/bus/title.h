// The title a mod's menu goes by on the bus (and in the controller picker).
#pragma once

#include "sys/string.h"

namespace mirel::bus {

// The name a mod goes by on the bus: its own name with the framework prefix "mirel-", which
// most mods' names already begin with ("mirel-durvik" stays as it is).
String bus_name_of(Str mod_name);

// `mod_name` without a leading "mirel_" or "mirel-", split into words at '_', '-' and spaces,
// each word's first character upper-cased in full (a leading sharp s becomes "SS"), joined by
// single spaces; `bus_name` when no word is left.
String menu_title(Str mod_name, Str bus_name);

} // namespace mirel::bus
