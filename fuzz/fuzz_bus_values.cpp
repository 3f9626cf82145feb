// Bus values from any bytes: decoding never reads past the input, and a sequence that decodes
// encodes back to as many bytes, the same but for a true written as another nonzero byte, and
// that encoding decodes and encodes to itself.
#include "bus/values.h"
#include "fuzz_host.h"
#include "sys/utf8.h"

#include <cstdint>
#include <cstring>

using namespace mirel;
using mirel::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    Result<Vec<bus::Value>> decoded = bus::decode(data, size);
    if (!decoded) {
        require(decoded.error() == Error::invalid_argument(bus::invalid_values_text));
        return 0;
    }
    Vec<u8> again;
    bus::encode(again, decoded.value());
    require(again.size() == size);
    Result<Vec<bus::Value>> twice = bus::decode(again.data(), again.size());
    require(twice.ok() && twice.value().size() == decoded.value().size());
    Vec<u8> third;
    bus::encode(third, twice.value());
    require(third.size() == size &&
            (size == 0 || std::memcmp(third.data(), again.data(), size) == 0));
    for (usize i = 0; i < size; ++i)
        require(again[i] == data[i] || (data[i] != 0 && again[i] == 1));
    for (const bus::Value& value : decoded.value()) {
        if (value.kind() == bus::ValueKind::Str) require(utf8::valid(value.as_str()));
        Optional<i64> whole = value.integer_value();
        if (value.kind() == bus::ValueKind::Int) require(whole == value.as_int());
        if (value.kind() == bus::ValueKind::Num && whole)
            require(double(whole.value()) == value.as_num());
    }
    return 0;
}
