// One configuration entry: the full dotted lower-case key and the value's text.
#pragma once

#include "sys/string.h"

namespace mirel {

struct ConfigEntry {
    String key;
    String value;

    ConfigEntry clone() const { return ConfigEntry{key.clone(), value.clone()}; }
};

} // namespace mirel
