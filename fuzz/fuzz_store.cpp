// Store files of any shape: what a read keeps must be written and read back exactly, with
// nothing unreadable in the written text, and a second write must give the same bytes.
#include "fuzz_host.h"
#include "storage/store_file.h"
#include "sys/utf8.h"

#include <cstdint>

using namespace mirel;
using mirel::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    Str file(reinterpret_cast<const char*>(data), size);
    storage::ReadStore first = storage::read_store(file);
    for (usize i = 0; i < first.entries.size(); ++i) {
        const storage::StoreEntry& entry = first.entries[i];
        // Whatever a read produces, a mod could have stored.
        require(storage::storable_key(entry.key));
        require(utf8::valid(entry.value));
        // A key occurs once.
        for (usize j = 0; j < i; ++j) require(!(first.entries[j].key == entry.key.view()));
    }

    String written = storage::write_store(first.entries);
    storage::ReadStore second = storage::read_store(written);
    require(second.unreadable == 0);
    require(second.entries.size() == first.entries.size());
    for (usize i = 0; i < first.entries.size(); ++i) {
        require(second.entries[i].key == first.entries[i].key.view());
        require(second.entries[i].value == first.entries[i].value.view());
    }
    require(storage::write_store(second.entries) == written.view());
    return 0;
}
