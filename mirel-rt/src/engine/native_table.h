// Finding script functions in the game's code: the scan for the handlers that load their hash.
#pragma once

#include "command/native_call.h"
#include "sys/abi.h"

namespace mirel {

namespace engine {

// Where the scan looks: the code range and the x64 function table (12-byte entries whose
// first word is a function's start), all relative to the image base.
struct ScanLayout {
    enum class Source : u8 { game_table, image_headers, measured_build, none };
    Source source = Source::none;
    u32 code_start = 0;
    u32 code_end = 0;
    u32 function_table = 0;
    u32 function_count = 0;
    // From the image's own headers: how far the image reaches. A header that claims code or
    // a table beyond it would have the scan read unmapped memory; 0 means no such limit.
    u32 image_size = 0;
};

// The game table when it names a code range and a function table, else the image's own
// headers, else the measured build's values.
ScanLayout choose_scan_layout();

// One scan of the game's code for the handlers of `count` hashes: `found[i]` for `hashes[i]`,
// absent when the game has none or more than one. Logs nothing.
void find_handlers(const u64* hashes, usize count, NativeEntry* found);

} // namespace engine
} // namespace mirel
