// Files compiled into the module: translations and movies.
#pragma once

#include "sys/str.h"

namespace mirel::resources {

struct Entry {
    const char* path; // relative to the resources folder, with '/'
    const unsigned char* data;
    const unsigned long long* size;
    // Packed entries (sys/unpack.h): the size the data unpacks to; null for plain bytes.
    const unsigned long long* unpacked_size;
    // The entry whose unpacked text a packed entry's copies may reach into, or null.
    const char* dictionary;

    Str bytes() const { return Str(reinterpret_cast<const char*>(data), usize(*size)); }
};

const Entry* all();
usize count();

// The entry of that path, or null.
inline const Entry* entry(Str path) {
    for (usize i = 0; i < count(); ++i)
        if (Str::from_cstr(all()[i].path) == path) return &all()[i];
    return nullptr;
}

// The bytes of a plain embedded file, or an empty view when there is none of that path.
inline Str find(Str path) {
    const Entry* found = entry(path);
    return found && !found->unpacked_size ? found->bytes() : Str();
}

} // namespace mirel::resources
