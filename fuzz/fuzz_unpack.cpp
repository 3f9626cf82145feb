// Packed streams of any bytes, with any dictionary and any wanted size: unpacking must stay
// inside its buffers, and a success must give exactly the size wanted.
//   input: wanted size (u16, little-endian), dictionary length (u8), dictionary, stream
#include "fuzz_host.h"
#include "sys/unpack.h"

#include <cstdint>
#include <cstring>
#include <memory>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

// Each buffer on the heap at its exact size, so that any step past it is caught.
std::unique_ptr<char[]> exact_copy(const uint8_t* data, size_t size) {
    std::unique_ptr<char[]> out(new char[size ? size : 1]);
    if (size) std::memcpy(out.get(), data, size);
    return out;
}

bool unpacks(Str packed, Str dictionary, usize size) {
    std::unique_ptr<char[]> out(new char[size ? size : 1]);
    return bool(unpack::into(packed, dictionary, out.get(), size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    if (size < 3) return 0;
    usize wanted = usize(data[0] | data[1] << 8);
    usize dictionary_size = data[2] < size - 3 ? data[2] : size - 3;
    const uint8_t* rest = data + 3;
    std::unique_ptr<char[]> dictionary_bytes = exact_copy(rest, dictionary_size);
    std::unique_ptr<char[]> packed_bytes =
        exact_copy(rest + dictionary_size, size - 3 - dictionary_size);
    Str dictionary(dictionary_bytes.get(), dictionary_size);
    Str packed(packed_bytes.get(), size - 3 - dictionary_size);

    std::unique_ptr<char[]> out(new char[wanted ? wanted : 1]);
    bool ok = bool(unpack::into(packed, dictionary, out.get(), wanted));
    if (!ok) return 0;

    // The stream says how long its output is: any other size is refused.
    require(!unpacks(packed, dictionary, wanted + 1));
    if (wanted > 0) require(!unpacks(packed, dictionary, wanted - 1));

    // The same output as literals only unpacks to the same bytes without the dictionary.
    std::unique_ptr<char[]> plain(new char[wanted + wanted / unpack::max_literals + 1]);
    usize plain_size = 0;
    for (usize at = 0; at < wanted; at += unpack::max_literals) {
        usize run = wanted - at < unpack::max_literals ? wanted - at : unpack::max_literals;
        plain[plain_size++] = char(run - 1);
        std::memcpy(plain.get() + plain_size, out.get() + at, run);
        plain_size += run;
    }
    std::unique_ptr<char[]> again(new char[wanted ? wanted : 1]);
    require(bool(unpack::into(Str(plain.get(), plain_size), Str(), again.get(), wanted)));
    require(std::memcmp(out.get(), again.get(), wanted) == 0);
    return 0;
}
