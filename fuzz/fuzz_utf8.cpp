// UTF-8 of any bytes: checking, lossy repair, stepping, trimming and the UTF-16 round trip
// must agree with each other on every input.
#include "fuzz_host.h"
#include "sys/utf8.h"

#include <cstdint>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

void check_trim(Str text) {
    Str trimmed = utf8::trim(text);
    require(trimmed.data() >= text.data() && trimmed.end() <= text.end());
    require(utf8::trim(trimmed) == trimmed);
    // What was cut away is white space only.
    Str front(text.data(), usize(trimmed.data() - text.data()));
    for (usize pos = 0; pos < front.size();) {
        Optional<utf8::Decoded> step = utf8::decode(front, pos);
        require(step && utf8::is_space(step.value().scalar));
        pos += step.value().length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    Str input(reinterpret_cast<const char*>(data), size);
    bool valid = utf8::valid(input);

    // Stepping through the scalars stops exactly where the bytes stop being valid.
    usize pos = 0, scalars = 0;
    while (pos < input.size()) {
        Optional<utf8::Decoded> step = utf8::decode(input, pos);
        if (!step) break;
        u32 c = step.value().scalar;
        require(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));
        pos += step.value().length;
        ++scalars;
    }
    require(valid == (pos == input.size()));

    String repaired = utf8::decode_lossy(input);
    require(utf8::valid(repaired));
    if (valid) require(repaired.view() == input);
    // Each input byte gives at most one replacement character of three bytes.
    require(repaired.size() <= 3 * input.size());

    // Through UTF-16 and back is the repaired text, terminated once.
    Vec<char16_t> wide = utf8::to_utf16(input);
    require(!wide.empty() && wide.back() == 0);
    if (valid) require(wide.size() - 1 >= scalars && wide.size() - 1 <= 2 * scalars);
    String back = utf8::from_utf16(wide.data(), wide.size() - 1);
    require(back.view() == repaired.view());

    // The bytes read as UTF-16 code units, unpaired surrogates and all, give valid UTF-8.
    Vec<char16_t> units;
    for (usize i = 0; i + 1 < size; i += 2) units.push(char16_t(data[i] | data[i + 1] << 8));
    require(utf8::valid(utf8::from_utf16(units.data(), units.size())));

    check_trim(input);
    check_trim(repaired);
    return 0;
}
