// How the speech host draws one current line: decided once, then updated every tick. The
// board keeps one with each speaker's current line and resets it when a line starts; only the
// renderer reads or writes its fields.
#pragma once

#include "mirel/abi.h"

namespace mirel::speech {

enum class DrawMode : u8 { Undecided, Bubble, Subtitle, Hidden };
enum class Sight : u8 { Unknown, Visible, Covered };

struct LineDraw {
    DrawMode mode = DrawMode::Undecided;
    Sight sight = Sight::Unknown;
    u64 last_probe_ms = 0;
    bool probed = false;
    u8 covered_in_a_row = 0; // saturates at 255
    float opacity = 0;       // the bubble's shown opacity, 0 to 1
    // Given to the game's subtitle display (the fallback), with the id it answered.
    bool in_game_subtitles = false;
    u32 game_subtitle_id = 0;
};

} // namespace mirel::speech
