// Small helpers for the bus tests: the log as messages, and mods attached to a test block.
#pragma once

#include "bus/attachment.h"
#include "fake_bus_memory.h"
#include "module_fixture.h"

#include <algorithm>
#include <cstring>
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

// Writes a slot and exports straight into the block, as a mod of an older framework version
// does: a menu export (its action and title) in the first free entry, and no `pad_host` or
// `speech_host`, so it never ranks in an election. Returns the menu export's entry.
inline std::size_t write_older_mod(bus::Block& block, std::size_t slot, const std::string& name,
                                   u64 heartbeat, const std::string& menu_action,
                                   const std::string& title) {
    bus::Slot& s = block.slots[slot];
    std::memset(&s, 0, sizeof(s));
    std::memcpy(s.name, name.data(), std::min(name.size(), sizeof(s.name) - 1));
    std::memcpy(s.version, "0.9", 3);
    s.generation = 1;
    s.heartbeat = heartbeat;
    for (std::size_t i = 0; i < bus::export_count; ++i) {
        bus::ExportEntry& e = block.exports[i];
        if (e.owner != 0) continue;
        std::memset(&e, 0, sizeof(e));
        e.owner = u16(slot + 1);
        e.kind = 3;
        std::memcpy(e.name, menu_action.data(), std::min(menu_action.size(), sizeof(e.name) - 1));
        std::memcpy(e.value, title.data(), std::min(title.size(), sizeof(e.value) - 1));
        return i;
    }
    return bus::export_count;
}

inline Str str(const std::string& text) {
    return Str(text.data(), text.size());
}

} // namespace mirel::testing
