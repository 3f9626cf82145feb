// Files compiled into the module: translations and movies.
#pragma once

#include "sys/str.h"

namespace mirel::resources {

struct Entry {
    const char* path; // relative to the resources folder, with '/'
    const unsigned char* data;
    const unsigned long long* size;
};

const Entry* all();
usize count();

// The bytes of an embedded file, or an empty view when there is none of that path.
inline Str find(Str path) {
    for (usize i = 0; i < count(); ++i)
        if (Str::from_cstr(all()[i].path) == path)
            return Str(reinterpret_cast<const char*>(all()[i].data), usize(*all()[i].size));
    return Str();
}

} // namespace mirel::resources
