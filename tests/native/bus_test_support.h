// Small helpers for the bus tests: the log as messages, and mods attached to a test block.
#pragma once

#include "bus/attachment.h"
#include "fake_bus_memory.h"
#include "module_fixture.h"

#include <string>
#include <vector>

namespace mirel::testing {

// The debugger output since the last clear, each line without its prefix, time and line end.
inline std::vector<std::string> bus_log() {
    std::vector<std::string> lines;
    for (std::string line : host().debug_output()) {
        std::size_t at = line.find("] ");
        if (at != std::string::npos) line = line.substr(at + 2);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline bool attach_mod(bus::Attachment& mod, const FakeBusMemory& memory, Str name, u64 now,
                       const std::vector<bus::ExportSpec>& exports = {}, u64 entry = 0) {
    bus::AttachRequest request{name, "1.0", entry, now, exports.data(), exports.size()};
    return mod.attach(memory.platform(), request);
}

inline Str str(const std::string& text) {
    return Str(text.data(), text.size());
}

} // namespace mirel::testing
