// Translation files of any shape: the line reader and the lookup must neither crash nor
// disagree about which keys a file holds and what their values are.
#include "fuzz_host.h"
#include "i18n/translation_file.h"
#include "sys/utf8.h"

#include <cstdint>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

// The first line with this full key that has a valid value, as the line reader sees it.
const i18n::FileLine* first_entry(const Vec<i18n::FileLine>& lines, Str key) {
    for (const i18n::FileLine& line : lines)
        if (line.kind == i18n::LineKind::Entry && line.key.view() == key) return &line;
    return nullptr;
}

void check_file(Str file) {
    Vec<i18n::FileLine> lines = i18n::read_lines(file);
    u32 last = 0;
    for (const i18n::FileLine& line : lines) {
        require(line.number > last);
        last = line.number;
        if (line.kind == i18n::LineKind::NoEquals) require(line.key.empty());
        if (line.kind == i18n::LineKind::Entry) require(!line.value.empty());
    }
    // The lookup finds what the line reader calls the first valid entry of a key, and
    // nothing for a key whose every line is bad. Bounded, for speed: each lookup reads the
    // whole file.
    usize checked = 0;
    for (const i18n::FileLine& line : lines) {
        if (line.kind == i18n::LineKind::NoEquals) continue;
        if (++checked > 24) break;
        const i18n::FileLine* entry = first_entry(lines, line.key);
        Result<String> value = i18n::lookup(file, line.key);
        require(value.ok() == (entry != nullptr));
        if (value) require(value.value().view() == entry->value.view());
    }
    // Checked UTF-8 in, checked UTF-8 out: escapes only ever add whole scalar values.
    if (utf8::valid(file))
        for (const i18n::FileLine& line : lines) require(utf8::valid(line.value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    Str file(reinterpret_cast<const char*>(data), size);
    check_file(file);

    // A single value the way the files write it.
    if (Result<String> value = i18n::parse_value(file)) {
        require(!value.value().empty());
        // No escape is longer than what it stands for.
        require(value.value().size() <= file.size());
    }
    return 0;
}
