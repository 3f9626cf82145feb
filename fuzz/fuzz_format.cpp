// Templates and arguments of any shape: formatting must neither crash nor write more than
// the limits on width and precision allow, whatever the placeholders ask for.
#include "fuzz_host.h"
#include "sys/format.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

// The longest text a number or float gives before padding: a sign or "0x" and 20 digits,
// or 20 digits, a dot and the largest precision.
constexpr usize longest_number = 2 + 20 + 1 + max_format_precision;

usize count_of(Str text, char c) {
    usize n = 0;
    for (char x : text) n += x == c;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    // The template runs to the first NUL byte; the bytes after it choose the arguments.
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t tmpl_size = nul ? size_t(nul - data) : size;
    Str tmpl(reinterpret_cast<const char*>(data), tmpl_size);
    FuzzedDataProvider input(data + tmpl_size, size - tmpl_size);
    if (nul) input.ConsumeBool(); // the NUL itself

    std::vector<std::string> texts;
    std::vector<FormatArg> args;
    usize longest_text = 0;
    const usize wanted = input.ConsumeIntegralInRange<usize>(0, 6);
    texts.reserve(wanted);
    for (usize i = 0; i < wanted && input.remaining_bytes(); ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
            texts.push_back(input.ConsumeRandomLengthString(64));
            if (texts.back().size() > longest_text) longest_text = texts.back().size();
            args.emplace_back(Str(texts.back().data(), texts.back().size()));
            break;
        case 1:
            args.emplace_back(input.ConsumeIntegral<int64_t>());
            break;
        case 2:
            args.emplace_back(input.ConsumeIntegral<uint64_t>());
            break;
        case 3:
            args.emplace_back(input.ConsumeFloatingPoint<double>());
            break;
        case 4:
            args.emplace_back(input.ConsumeFloatingPoint<float>());
            break;
        case 5:
            args.emplace_back(input.ConsumeIntegral<char>());
            break;
        default:
            args.emplace_back(input.ConsumeBool());
        }
    }

    String out;
    format_args(out, tmpl, args.data(), args.size());

    // Each placeholder gives at most its widest padding or its own text, and the template's
    // other bytes come through at most once.
    usize per_placeholder = max_format_width + longest_number + longest_text;
    require(out.size() <= tmpl.size() + count_of(tmpl, '{') * per_placeholder);
    // Without braces the template is the text.
    if (count_of(tmpl, '{') == 0 && count_of(tmpl, '}') == 0) require(out.view() == tmpl);
    // Formatting appends: what was there stays in front.
    String again(Str("> "));
    format_args(again, tmpl, args.data(), args.size());
    require(again.view().starts_with("> ") && again.view().drop(2) == out.view());
    return 0;
}
